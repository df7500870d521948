/*
 * Lists the accounts and lets the user create, edit or delete one. New and Edit share
 * EditAccountDetails, which runs a TfrmAccountEdit and saves from inside it; Delete works on the
 * row's stored id. Each of these paths rebuilds the list from the store instead of patching a row,
 * so a row pointer taken before a refresh must not be used after it.
 */
#include "setup/uaccountsetup.h"

#include "engine/usetupstore.h"
#include "setup/uaccountedit.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"
#include "store/uprompt.h"

#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace tw::ui;

namespace {
// The account id travels with its row under this role, on the name column; writer and reader must
// use the same pair.
constexpr int kIdRole = Qt::UserRole;
}  // namespace

TfrmAccountSetup::TfrmAccountSetup(QWidget* parent)
    : TSetupListWindow(parent,
                       Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint,
                       "frmAccountSetup", QStringLiteral("Account Setup")) {
  // The buttons are passed as addresses of the members, so the base can set them while it builds
  // the row; the double click on the list gets its own handler at the end.
  Build(this,
        {{QStringLiteral("Account Description"), 260},
         {QStringLiteral("Category"), 150},
         {QStringLiteral("Currency"), 0}},
        QSize(520, 280),
        {{&btnNew, "btnNew", QStringLiteral("New"), QStringLiteral("Create a new account"),
          [this] { btnNewClick(); }},
         {&btnEdit, "btnEdit", QStringLiteral("Edit"),
          QStringLiteral("Edit the account select from the list"), [this] { btnEditClick(); }},
         {&btnDelete, "btnDelete", QStringLiteral("Delete"),
          QStringLiteral("Delete the account select from the list"), [this] { btnDeleteClick(); }},
         {&btnClose, "btnClose", QStringLiteral("Close"), QStringLiteral("Close this window"),
          [this] { btnCloseClick(); }, TGap::Stretch}},
        [this] { lstItemsDblClick(); });

  SetUpListAccess(QStringLiteral("Accounts"));
}

void TfrmAccountSetup::Refresh() { RefreshAccountList(); }

void TfrmAccountSetup::RefreshAccountList() {
  lstItems->clear();
  for (const TAccountRow& a : AccountList()) {
    auto* item = new QTreeWidgetItem(lstItems);
    item->setText(colName, a.AccountDescription);
    item->setText(colType, a.RecordDescription);
    item->setText(colCurrency, a.CurrencySymbol);
    item->setData(colName, kIdRole, a.AccountId);
  }
  // No row stays selected or current after a refill, so Edit and Delete do nothing until the user
  // picks one again.
  lstItems->clearSelection();
  lstItems->setCurrentItem(nullptr);
}

bool TfrmAccountSetup::EditAccountDetails(TDetailsMode mode, const QString& name,
                                          const QString& currencySymbol, const QString& typeWord) {
  // Declared outside the block because the Save callback writes to it by reference and it is read
  // after the dialog is gone.
  bool saved = false;
  {
    TfrmAccountEdit dlg(this);
    SetLimitedText(dlg.txtAccountDescription, name, TfrmAccountEdit::kNameLength);
    if (mode == TDetailsMode::Edit) {
      // Exact entries only: an unknown type word or a missing currency selects nothing.
      dlg.cmbAccountType->setCurrentIndex(dlg.cmbAccountType->findText(typeWord));
      dlg.cmbAccountCurrency->setCurrentIndex(
          currencySymbol.isEmpty() ? -1 : dlg.cmbAccountCurrency->findText(currencySymbol));
    }
    // Saved while the dialog is open: a refusal keeps what was typed.
    dlg.Save = [&] {
      TAccountRec rec{dlg.txtAccountDescription->text(), dlg.cmbAccountType->currentText(),
                      dlg.cmbAccountCurrency->currentText()};
      // The name passed second is the one the dialog opened with, so renaming "Cash" to "Wallet"
      // sends "Cash" there and "Wallet" last. The order of the arguments differs from that of
      // TAccountRec: currency, type, then name.
      const TSaveOutcome outcome = SaveAccount(mode, name, rec.CurrencySymbol,
                                               rec.RecordDescription, rec.AccountDescription);
      saved = outcome.Saved();
      return outcome;
    };
    dlg.exec();
    // A save counts when the dialog did not end as cancelled; the caller's "Account Saved."
    // depends on it.
    saved = saved && !dlg.Cancelled;
  }
  // Runs after a cancel too, so the list shows the store's present state either way.
  RefreshAccountList();
  return saved;
}

void TfrmAccountSetup::btnNewClick() {
  if (EditAccountDetails(TDetailsMode::New, QString(), QString(), QString()))
    ShowUserMessage(QStringLiteral("Account Saved."), TMessageKind::Information);
}

void TfrmAccountSetup::btnEditClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) return;
  // The texts are copies that live until the call returns. That matters because the refresh inside
  // the call deletes the row they came from.
  if (EditAccountDetails(TDetailsMode::Edit, row->text(colName), row->text(colCurrency),
                         row->text(colType)))
    ShowUserMessage(QStringLiteral("Account Saved."), TMessageKind::Information);
}

void TfrmAccountSetup::lstItemsDblClick() { btnEditClick(); }

void TfrmAccountSetup::btnDeleteClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) return;
  // Name and id are copied out of the row before anything can rebuild the list.
  const QString name = row->text(colName);
  // The row's own id: another account of the same name keeps its transactions.
  const std::int32_t accountId = row->data(colName, kIdRole).toInt();
  if (!AskYesNo(QStringLiteral(
          "Are you sure you want to delete an Account, all transactions linked to the account "
          "will be deleted as well. Transfers linked to the account will also be removed.")))
    return;
  // The second question names the account. A No to the first leaves the list and its selection
  // alone, while a No here refreshes the list and so clears the selection.
  if (!AskYesNo(QStringLiteral("Delete ") + name + QStringLiteral("?"))) {
    RefreshAccountList();
    return;
  }
  // Deletes by id before the message, so an exception here skips both the "Account deleted."
  // message and the refresh.
  DeleteAccount(accountId);
  ShowUserMessage(QStringLiteral("Account deleted."), TMessageKind::Warning);
  RefreshAccountList();
}
