#include "setup/uaccountsetup.h"

#include "engine/usetupstore.h"
#include "setup/uaccountedit.h"
#include "setup/usetupwidgets.h"
#include "store/uprompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tw::setup;

namespace {
constexpr int kIdRole = Qt::UserRole;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(QString::fromUtf8(hint));
  b->setAutoDefault(false);
  return b;
}
}  // namespace

TfrmAccountSetup::TfrmAccountSetup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmAccountSetup"));
  setWindowTitle(QStringLiteral("Account Setup"));

  lstItems = MakeListBox(this, {QStringLiteral("Account Description"), QStringLiteral("Category"),
                                QStringLiteral("Currency")});
  lstItems->setMinimumSize(520, 280);
  lstItems->header()->resizeSection(colName, 260);
  lstItems->header()->resizeSection(colType, 150);

  btnNew = MakeButton(this, "btnNew", "New", "Create a new account");
  btnEdit = MakeButton(this, "btnEdit", "Edit", "Edit the account select from the list");
  btnDelete = MakeButton(this, "btnDelete", "Delete", "Delete the account select from the list");
  btnClose = MakeButton(this, "btnClose", "Close", "Close this window");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnNew);
  buttons->addWidget(btnEdit);
  buttons->addWidget(btnDelete);
  buttons->addStretch();
  buttons->addWidget(btnClose);

  auto* main = new QVBoxLayout(this);
  main->addWidget(lstItems, 1);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnNew, &QPushButton::clicked, this, [this] { Guarded([this] { btnNewClick(); }); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Guarded([this] { btnEditClick(); }); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeleteClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &TfrmAccountSetup::btnCloseClick);
  connect(lstItems, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { lstItemsDblClick(); }); });
}

void TfrmAccountSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  Guarded([this] { RefreshAccountList(); });
}

void TfrmAccountSetup::RefreshAccountList() {
  lstItems->clear();
  for (const TAccountRow& a : AccountList()) {
    auto* item = new QTreeWidgetItem(lstItems);
    item->setText(colName, a.AccountDescription);
    item->setText(colType, a.RecordDescription);
    item->setText(colCurrency, a.CurrencySymbol);
    item->setData(colName, kIdRole, a.AccountId);
  }
  lstItems->clearSelection();
  lstItems->setCurrentItem(nullptr);
}

bool TfrmAccountSetup::EditAccountDetails(const QString& mode, const QString& name,
                                          const QString& currencySymbol, const QString& typeWord) {
  bool saved = false;
  {
    TfrmAccountEdit dlg(this);
    SetLimitedText(dlg.txtAccountDescription, name, TfrmAccountEdit::kNameLength);
    if (mode != QLatin1String("NEW")) {
      // Exact entries only: an unknown type word or a missing currency selects nothing.
      dlg.cmbAccountType->setCurrentIndex(dlg.cmbAccountType->findText(typeWord));
      dlg.cmbAccountCurrency->setCurrentIndex(
          currencySymbol.isEmpty() ? -1
                                   : dlg.cmbAccountCurrency->findText(currencySymbol));
    }
    dlg.exec();
    if (!dlg.Cancelled) {
      TAccountRec rec{dlg.txtAccountDescription->text(), dlg.cmbAccountType->currentText(),
                      dlg.cmbAccountCurrency->currentText()};
      saved = SaveAccount(mode, name, rec.CurrencySymbol, rec.RecordDescription,
                          rec.AccountDescription);
    }
  }
  RefreshAccountList();
  return saved;
}

void TfrmAccountSetup::btnNewClick() {
  if (EditAccountDetails(QStringLiteral("NEW"), QString(), QString(), QString()))
    ShowUserMessage(QStringLiteral("Account Saved."), 4);
}

void TfrmAccountSetup::btnEditClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) return;
  if (EditAccountDetails(QStringLiteral("EDIT"), row->text(colName), row->text(colCurrency),
                         row->text(colType)))
    ShowUserMessage(QStringLiteral("Account Saved."), 4);
}

void TfrmAccountSetup::lstItemsDblClick() { btnEditClick(); }

void TfrmAccountSetup::btnDeleteClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) return;
  const QString name = row->text(colName);
  // The row's own id: another account of the same name keeps its transactions.
  const std::int32_t accountId = row->data(colName, kIdRole).toInt();
  if (!AskYesNo(QStringLiteral(
          "Are you sure you want to delete an Account, all transactions linked to the account "
          "will be deleted as well. Transfers linked to the account will also be removed.")))
    return;
  if (!AskYesNo(QStringLiteral("Delete ") + name + QStringLiteral("?"))) {
    RefreshAccountList();
    return;
  }
  DeleteAccount(accountId);
  ShowUserMessage(QStringLiteral("Account deleted."), 1);
  RefreshAccountList();
}

void TfrmAccountSetup::btnCloseClick() { accept(); }
