// TfrmMain: Delete and the four Mark commands (TTransactionMarks'), the Setup,
// Options, Find and Import menus.
#include "register/umain.h"
#include "register/uentrypanel.h"
#include "register/uregistergrid.h"
#include "register/utransactionmarks.h"

#include "engine/ulookups.h"
#include "ui/uregistermodel.h"
#include "setup/uoptionscommands.h"
#include "setup/usetupcommands.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "tools/ufind.h"
#include "tools/uimport.h"
#include "tools/ustatementform.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTableView>

// ---------------------------------------------------------------- Delete and Mark

void TfrmMain::tbDeleteClick() { m_marks->Delete(); }
void TfrmMain::DeleteTransaction1Click() { m_marks->Delete(); }
void TfrmMain::MarkAsUnsetClick() { m_marks->MarkAs(TransactionStatus::Unset); }
void TfrmMain::MarkAsCleared1Click() { m_marks->MarkAs(TransactionStatus::Void); }
void TfrmMain::MarkedAsCleared1Click() { m_marks->MarkAs(TransactionStatus::Cleared); }
void TfrmMain::MarkasReconciled1Click() { m_marks->MarkAs(TransactionStatus::Reconciled); }

// ---------------------------------------------------------------- Setup menu

void TfrmMain::ReloadAfterSetup() {
  // Rates, names and accounts may have changed. While a transaction is being
  // entered the register is locked and the entry under way is kept: Save or
  // Cancel reload the register when the entry ends.
  if (m_mode == TEditMode::Browse) {
    LoadRegister();
  } else if (m_entry->EntryType() == TEntryType::Transfer) {
    RefreshTransferList();
  }
}

void TfrmMain::Currencylist1Click() {
  RunCurrencyList(this);
  ReloadAfterSetup();
}

void TfrmMain::Accounts1Click() { btnNewAccountClick(); }

void TfrmMain::btnNewAccountClick() {
  const QString selected = SelectedAccountName();
  // The account's name now: a renamed account stays selected, a deleted one leaves none.
  const QString name = RunAccountSetup(this, selected);
  FillAccountList(name);
  if (m_mode == TEditMode::Browse) ApplyTransferList();
  ReloadAfterSetup();
}

void TfrmMain::PAyee1Click() {
  m_entry->btnPayee1Click();
  ReloadAfterSetup();
}

void TfrmMain::Categories1Click() {
  m_entry->btnCategory1Click();
  ReloadAfterSetup();
}

// ---------------------------------------------------------------- Options menu

void TfrmMain::Programoptions1Click() {
  if (RunProgramOptions(this, m_mode != TEditMode::Browse)) {
    ReloadLists();
    LoadRegister();
  }
}

void TfrmMain::Passwordprotectthisfile1Click() { RunPasswordProtection(this); }

// ---------------------------------------------------------------- Find

void TfrmMain::Find1Click() {
  TFind::Execute(
      m_grid->View(), [this] { return m_mode != TEditMode::Browse; }, this);
}

// ---------------------------------------------------------------- Import

void TfrmMain::Import1Click() {
  QString account;
  const bool imported = TfrmImport::Execute([this] { return m_mode != TEditMode::Browse; },
                                            [this] { btnTodayClick(); }, this, &account);
  if (!imported) return;
  // New payees and categories belong in the entry panel's lists.
  ReloadLists();
  // The Account box and the register agree again, on the imported account
  // (a new entry is stored in the account the box shows).
  const int index = account.isEmpty() ? -1 : cmbAccounts->findText(account, Qt::MatchFixedString);
  if (index >= 0) {
    const QSignalBlocker block(cmbAccounts);
    cmbAccounts->setCurrentIndex(index);
  }
  cmbAccountsChange();
}

void TfrmMain::ImportBankStatement1Click() {
  std::int32_t account = -1;
  QDate latest;
  const bool imported = TfrmStatementImport::Execute([this] { return m_mode != TEditMode::Browse; },
                                                     [&](std::int32_t a, const QDate& d) {
                                                       account = a;
                                                       latest = d;
                                                     },
                                                     this);
  if (!imported) return;
  ReloadLists();
  // The imported account's latest imported month.
  const QString name = NameById(NameTables::Accounts, account);
  const int at = name.isEmpty() ? -1 : cmbAccounts->findText(name, Qt::MatchFixedString);
  if (at >= 0) {
    const QSignalBlocker block(cmbAccounts);
    cmbAccounts->setCurrentIndex(at);
    ApplyTransferList();
  }
  if (latest.isValid())
    SetMonth(latest.month(), latest.year());
  else
    LoadRegister();
}
