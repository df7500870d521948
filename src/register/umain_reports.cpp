// TfrmMain: the Reports menu's handlers; the menu and the reports are
// TReportsMenu's.
#include "register/umain.h"
#include "register/uregistergrid.h"
#include "register/ureportsmenu.h"
#include "ui/uerrors.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

void TfrmMain::BuildReports() {
  TReportsMenu::THost host;
  host.accountId = [this] { return SelectedAccountId(); };
  host.accountName = [this] { return SelectedAccountName(); };
  host.afterReportCentre = [this] { m_grid->View()->viewport()->update(); };
  m_reports = new TReportsMenu(this, Help1->menuAction(), tbUserOptions, std::move(host));
  const TReportsMenu& r = *m_reports;
  const auto on = [this](QAction* sender, void (TfrmMain::*handler)()) {
    connect(sender, &QAction::triggered, this,
            [this, handler] { ReportErrors([this, handler] { (this->*handler)(); }); });
  };
  on(r.tbReports, &TfrmMain::tbReportsClick);
  on(r.ReportCentre1, &TfrmMain::tbReports1Click);
  on(r.ReportCentre2, &TfrmMain::ReportCentre2Click);
  on(r.ViewAccountSummary1, &TfrmMain::ViewAccountSummary1Click);
  on(r.ViewAccountSummary2, &TfrmMain::ViewAccountSummary2Click);
  on(r.PayeeList1, &TfrmMain::PayeeList1Click);
  on(r.PayeeList2, &TfrmMain::PayeeList2Click);
  on(r.CategoryList1, &TfrmMain::CategoryList1Click);
  on(r.CategoryList2, &TfrmMain::CategoryList2Click);
  on(r.PayeeIncomeandExpenseChart1, &TfrmMain::PayeeIncomeandExpenseChart1Click);
  on(r.PayeeIncomeandExpenseChart2, &TfrmMain::PayeeIncomeandExpenseChart2Click);
  on(r.CategoriesIncomeVsExpenseChart1, &TfrmMain::CategoriesIncomeVsExpenseChart1Click);
  on(r.CategoriesIncomeVsExpenseChart2, &TfrmMain::CategoriesIncomeVsExpenseChart2Click);
  on(r.Graphics1, &TfrmMain::Graphics1Click);
  on(r.Graphics2, &TfrmMain::Graphics2Click);
  on(r.BudgetAnalysis1, &TfrmMain::BudgetAnalysis1Click);
  on(r.BudgetAnalysis2, &TfrmMain::BudgetAnalysis2Click);
}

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
