// TfrmMain: Delete and the four Mark commands (TTransactionMarks'), the Setup,
// Options, Find and Import menus, and the Reports menu (TReportsMenu's).
#include "register/umain.h"

#include "engine/ulookups.h"
#include "register/uaccountpanel.h"
#include "register/uentrypanel.h"
#include "register/uregistergrid.h"
#include "register/ureportsmenu.h"
#include "register/utransactionmarks.h"
#include "setup/uoptionscommands.h"
#include "setup/usetupcommands.h"
#include "tools/ufind.h"
#include "tools/uimport.h"
#include "tools/ustatementform.h"

#include <QComboBox>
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
    m_accounts->RefreshTransferList(m_entry->cmbTransferTo);
  }
}

void TfrmMain::Currencylist1Click() {
  RunCurrencyList(this);
  ReloadAfterSetup();
}

void TfrmMain::Accounts1Click() { btnNewAccountClick(); }

void TfrmMain::btnNewAccountClick() {
  // The account's name now: a renamed account stays selected, a deleted one leaves none.
  m_accounts->Fill(RunAccountSetup(this, m_accounts->SelectedName()));
  if (m_mode == TEditMode::Browse) m_accounts->FillTransferList(m_entry->cmbTransferTo);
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
  m_accounts->Select(account);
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
  if (m_accounts->Select(NameById(NameTables::Accounts, account)))
    m_accounts->FillTransferList(m_entry->cmbTransferTo);
  if (latest.isValid())
    SetMonth(latest.month(), latest.year());
  else
    LoadRegister();
}

// ---------------------------------------------------------------- Reports

void TfrmMain::tbReportsClick() { m_reports->ReportCentre(); }
void TfrmMain::tbReports1Click() { m_reports->ReportCentre(); }
void TfrmMain::ReportCentre2Click() { m_reports->ReportCentre(); }
void TfrmMain::ViewAccountSummary1Click() { m_reports->AccountSummary(); }
void TfrmMain::ViewAccountSummary2Click() { m_reports->AccountSummary(); }
void TfrmMain::PayeeList1Click() { m_reports->TotalsList(TTotalsKind::Payees); }
void TfrmMain::PayeeList2Click() { m_reports->TotalsList(TTotalsKind::Payees); }
void TfrmMain::CategoryList1Click() { m_reports->TotalsList(TTotalsKind::Categories); }
void TfrmMain::CategoryList2Click() { m_reports->TotalsList(TTotalsKind::Categories); }
void TfrmMain::PayeeIncomeandExpenseChart1Click() { m_reports->Chart(TTotalsKind::Payees); }
void TfrmMain::PayeeIncomeandExpenseChart2Click() { m_reports->Chart(TTotalsKind::Payees); }
void TfrmMain::CategoriesIncomeVsExpenseChart1Click() { m_reports->Chart(TTotalsKind::Categories); }
void TfrmMain::CategoriesIncomeVsExpenseChart2Click() { m_reports->Chart(TTotalsKind::Categories); }
void TfrmMain::Graphics1Click() { m_reports->Graphs(); }
void TfrmMain::Graphics2Click() { m_reports->Graphs(); }
void TfrmMain::BudgetAnalysis1Click() { m_reports->BudgetAnalysis(); }
void TfrmMain::BudgetAnalysis2Click() { m_reports->BudgetAnalysis(); }
