/*
 * Collects an account's name, type and currency and hands them to the Save callback that the
 * caller sets before running the dialog. The Save button checks name and currency first and then
 * calls AcceptSaved; the close box calls AcceptSaved directly. If the save is refused, the dialog
 * stays open with its entries, and FieldAtFault names the box to correct.
 */
#include "setup/uaccountedit.h"
#include "ui/uerrors.h"

#include "engine/usetupstore.h"
#include "ui/uwidgets.h"
#include "store/uprompt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tw::ui;

TfrmAccountEdit::TfrmAccountEdit(QWidget* parent)
    : TDetailsDialog(
          parent,
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
          "frmAccountEdit", QStringLiteral("Account Setup"), false) {
  setSizeGripEnabled(true);

  GroupBox1 = new QGroupBox(QStringLiteral("Account Details"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

  txtAccountDescription = new QLineEdit(GroupBox1);
  txtAccountDescription->setObjectName(QStringLiteral("txtAccountDescription"));
  txtAccountDescription->setMaxLength(kNameLength);
  txtAccountDescription->setToolTip(QStringLiteral("Enter an account name"));

  cmbAccountType = tw::ui::NewDropDown(GroupBox1, "cmbAccountType",
                                       QStringLiteral("Choose the type of the account"));

  cmbAccountCurrency = tw::ui::NewDropDown(GroupBox1, "cmbAccountCurrency",
                                           QStringLiteral("Choose a currency for the account"));

  auto* form = new QFormLayout(GroupBox1);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->addRow(QStringLiteral("Account Name"), txtAccountDescription);
  form->addRow(QStringLiteral("Type"), cmbAccountType);
  form->addRow(QStringLiteral("Currency"), cmbAccountCurrency);

  auto* buttons = MakeSaveCancelRow(
      this, btnSave, {"btnSave", QStringLiteral("Save"), QStringLiteral("Save the enter details")},
      btnCancel,
      {"btnCancel", QStringLiteral("Cancel"), QStringLiteral("Cancel the entered details")});

  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addStretch();
  main->addLayout(buttons);
  setMinimumWidth(380);

  ConnectReported(btnSave, this, &TfrmAccountEdit::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmAccountEdit::btnCancelClick);
  m_firstBox = txtAccountDescription;

  // The boxes must exist before this fills them. The captions below are changed through the form
  // layout, so they need the rows added above.
  FormCreate();

  // Keyboard and reader: each label's mnemonic moves the focus to its box.
  for (const auto& [box, caption] :
       {std::pair<QWidget*, const char*>{txtAccountDescription, "Account &Name"},
        {cmbAccountType, "&Type"},
        {cmbAccountCurrency, "&Currency"}})
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(box)))
      label->setText(QLatin1String(caption));
}

void TfrmAccountEdit::FormCreate() {
  // The type list is sorted; the words are kept in that order.
  cmbAccountType->addItems(AccountTypes());
  // Adding entries to an empty combo box selects the first one, so the selection is taken back: a
  // new account starts with no type, and the check for a missing currency can work.
  cmbAccountType->setCurrentIndex(-1);
  ReportErrors([this] { cmbAccountCurrency->addItems(CurrencySymbols()); });
  cmbAccountCurrency->setCurrentIndex(-1);
}

// The checks run in the order of the form and stop at the first failure, so one message appears at
// a time. An empty type passes here and is left to the save itself.
void TfrmAccountEdit::btnSaveClick() {
  if (txtAccountDescription->text().isEmpty()) {
    txtAccountDescription->setFocus(Qt::OtherFocusReason);
    ShowUserMessage(QStringLiteral("Please set proper account name."), TMessageKind::Warning);
    return;
  }
  if (cmbAccountCurrency->currentIndex() < 0) {
    cmbAccountCurrency->setFocus(Qt::OtherFocusReason);
    ShowUserMessage(QStringLiteral("Please set proper currency."), TMessageKind::Warning);
    return;
  }
  AcceptSaved();
}

void TfrmAccountEdit::closeEvent(QCloseEvent* event) {
  // Closing through the close box is not Cancel: what the dialog holds is
  // saved, and a refused save keeps it open.
  if (!isVisible() || !Save) {
    // A dialog that is already hidden is let go without saving, so a late close event stores
    // nothing twice. One still visible but without a Save callback has nothing to store, and
    // done() ends its exec() as rejected.
    event->accept();
    if (isVisible()) QDialog::done(QDialog::Rejected);
    return;
  }
  // Starts as false so that an error during the save, which never reaches the assignment, counts
  // as not closed and the event is ignored.
  bool closed = false;
  ReportErrors([&] { closed = AcceptSaved(); });
  if (closed)
    event->accept();
  else
    event->ignore();
}

// Judges by the boxes alone and does not read the outcome. Name "Cash" with no type leads to the
// type box; when all three are filled, the name is taken as the likeliest cause of the refusal.
QWidget* TfrmAccountEdit::FieldAtFault(const TSaveOutcome&) {
  if (txtAccountDescription->text().isEmpty()) return txtAccountDescription;
  if (cmbAccountType->currentText().isEmpty()) return cmbAccountType;
  if (cmbAccountCurrency->currentText().isEmpty()) return cmbAccountCurrency;
  return txtAccountDescription;
}
