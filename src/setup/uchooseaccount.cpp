/*
 * Fills a drop-down with the account names each time the dialog is shown and hands the choice back
 * through Result. The constructor builds the widgets and connects the two buttons, and the show
 * event loads and sorts the names. The button handlers set Result before they close the dialog, so
 * a caller can read it as soon as exec returns.
 */
#include "setup/uchooseaccount.h"
#include "ui/uerrors.h"

#include "ui/ucombo.h"
#include "ui/uwidgets.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace tw::ui;

TfrmChooseAccount::TfrmChooseAccount(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmChooseAccount"));
  setWindowTitle(QStringLiteral("Choose an account name"));

  Label1 = new QLabel(QStringLiteral("Account"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  cmbAccounts = tw::ui::NewDropDown(this, "cmbAccounts",
                                    QStringLiteral("Choose an account from the drop down list"));
  cmbAccounts->setMinimumWidth(240);
  Label1->setBuddy(cmbAccounts);

  auto* buttons = MakeSaveCancelRow(this, btnChoose, {"btnChoose", QStringLiteral("Choose"), {}},
                                    btnCancel, {"btnCancel", QStringLiteral("Cancel"), {}});

  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(cmbAccounts, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(row);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnChoose, &QPushButton::clicked, this, &TfrmChooseAccount::btnChooseClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmChooseAccount::btnCancelClick);

  // Keyboard and reader: the label's mnemonic moves the focus to the list.
  Label1->setText(QStringLiteral("&Account"));
}

// Runs at each show, so accounts added since the last one appear and an earlier selection is
// dropped. The names are copied out of the combo, sorted without regard to case and put back as
// plain texts; item data would not survive this.
void TfrmChooseAccount::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  ReportErrors([this] {
    FillNameCombo(cmbAccounts, NameTables::Accounts);
    // The list itself is sorted alphabetically.
    QStringList names;
    for (int i = 0; i < cmbAccounts->count(); ++i) names << cmbAccounts->itemText(i);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
      return collator.compare(a, b) < 0;
    });
    cmbAccounts->clear();
    cmbAccounts->addItems(names);
    // Adding items to an empty combo selects the first one, so the index is reset to make the user
    // choose.
    cmbAccounts->setCurrentIndex(-1);
  });
}

void TfrmChooseAccount::btnChooseClick() {
  // Index -1 means nothing is chosen; the dialog is still accepted, with an empty Result.
  Result = cmbAccounts->currentIndex() < 0 ? QString() : cmbAccounts->currentText();
  accept();
}

void TfrmChooseAccount::btnCancelClick() {
  Result.clear();
  reject();
}
