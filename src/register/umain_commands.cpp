// TfrmMain: the handlers of Delete and the four Mark commands
// (TTransactionMarks'), the Setup, Options, Find and Import commands
// (TMainCommands') and the Reports menu (TReportsMenu's).
#include "register/umain.h"

#include "engine/utransaction.h"
#include "register/umaincommands.h"
#include "register/ureportsmenu.h"
#include "register/utransactionmarks.h"

// ---------------------------------------------------------------- Delete and Mark

void TfrmMain::tbDeleteClick() { m_marks->Delete(); }
void TfrmMain::DeleteTransaction1Click() { m_marks->Delete(); }
void TfrmMain::MarkAsUnsetClick() { m_marks->MarkAs(TransactionStatus::Unset); }
// Passes Void although its name says Cleared; MarkedAsCleared1Click, spelled almost the same, is
// the one that passes Cleared. Swapping the two when an action is connected would store the wrong
// status with no error from the compiler.
void TfrmMain::MarkAsCleared1Click() { m_marks->MarkAs(TransactionStatus::Void); }
void TfrmMain::MarkedAsCleared1Click() { m_marks->MarkAs(TransactionStatus::Cleared); }
void TfrmMain::MarkasReconciled1Click() { m_marks->MarkAs(TransactionStatus::Reconciled); }

// ---------------------------------------------------------------- Setup, Options, Find, Import

void TfrmMain::Currencylist1Click() { m_commands->Currencies(); }
// Goes through btnNewAccountClick and not straight to m_commands, so the command and the button
// share one path: a change made there reaches both.
void TfrmMain::Accounts1Click() { btnNewAccountClick(); }
void TfrmMain::btnNewAccountClick() { m_commands->Accounts(); }
void TfrmMain::PAyee1Click() { m_commands->Payees(); }
void TfrmMain::Categories1Click() { m_commands->Categories(); }
void TfrmMain::Programoptions1Click() { m_commands->ProgramOptions(); }
void TfrmMain::Passwordprotectthisfile1Click() { m_commands->PasswordProtection(); }
void TfrmMain::Find1Click() { m_commands->Find(); }
void TfrmMain::Import1Click() { m_commands->Import(); }
void TfrmMain::ImportBankStatement1Click() { m_commands->ImportBankStatement(); }

// ---------------------------------------------------------------- Reports

void TfrmMain::tbReportsClick() { m_reports->ReportCentre(); }
// BuildReports gives each action its own handler: the report centre is reached from the toolbar,
// the popup and the menu, the other reports from the popup (names ending in 1) and the menu (names
// ending in 2). A change to one report's call must be made in all its handlers.
void TfrmMain::tbReports1Click() { m_reports->ReportCentre(); }
void TfrmMain::ReportCentre2Click() { m_reports->ReportCentre(); }
void TfrmMain::ViewAccountSummary1Click() { m_reports->AccountSummary(); }
void TfrmMain::ViewAccountSummary2Click() { m_reports->AccountSummary(); }
void TfrmMain::PayeeList1Click() { m_reports->TotalsList(TTotalsKind::Payees); }
void TfrmMain::PayeeList2Click() { m_reports->TotalsList(TTotalsKind::Payees); }
void TfrmMain::CategoryList1Click() { m_reports->TotalsList(TTotalsKind::Categories); }
void TfrmMain::CategoryList2Click() { m_reports->TotalsList(TTotalsKind::Categories); }
// The kind is all that separates payees from categories here; Chart takes the same TTotalsKind as
// TotalsList, so a wrong kind still compiles and shows the other list's figures.
void TfrmMain::PayeeIncomeandExpenseChart1Click() { m_reports->Chart(TTotalsKind::Payees); }
void TfrmMain::PayeeIncomeandExpenseChart2Click() { m_reports->Chart(TTotalsKind::Payees); }
void TfrmMain::CategoriesIncomeVsExpenseChart1Click() { m_reports->Chart(TTotalsKind::Categories); }
void TfrmMain::CategoriesIncomeVsExpenseChart2Click() { m_reports->Chart(TTotalsKind::Categories); }
void TfrmMain::Graphics1Click() { m_reports->Graphs(); }
void TfrmMain::Graphics2Click() { m_reports->Graphs(); }
void TfrmMain::BudgetAnalysis1Click() { m_reports->BudgetAnalysis(); }
void TfrmMain::BudgetAnalysis2Click() { m_reports->BudgetAnalysis(); }
