// TfrmMain: the Reports menu's handlers; the menu and the reports are
// TReportsMenu's.
#include "register/umain.h"
#include "register/uregistergrid.h"
#include "register/ureportsmenu.h"
#include "ui/uerrors.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

// Creates the reports menu and ties its actions to the window's handlers, which pass each click
// back to m_reports. The menu knows the window only through the callbacks in the host, which
// supply the selected account and repaint the grid after the report centre. BuildReports must run
// before any handler, since they all use m_reports unchecked.
void TfrmMain::BuildReports() {
  TReportsMenu::THost host;
  // The callbacks ask for the account when they are called, so a report gets the account selected
  // then, not the one selected when the menu was built.
  host.accountId = [this] { return SelectedAccountId(); };
  host.accountName = [this] { return SelectedAccountName(); };
  host.afterReportCentre = [this] { m_grid->View()->viewport()->update(); };
  m_reports = new TReportsMenu(this, Help1->menuAction(), tbUserOptions, std::move(host));
  const TReportsMenu& r = *m_reports;
  // Each handler runs inside ReportErrors, since an exception must not escape from a slot into
  // Qt's event loop. The handler is captured by value because the connection outlives this local
  // lambda.
  const auto on = [this](QAction* sender, void (TfrmMain::*handler)()) {
    connect(sender, &QAction::triggered, this,
            [this, handler] { ReportErrors([this, handler] { (this->*handler)(); }); });
  };
  on(r.tbReports, &TfrmMain::tbReportsClick);
  // Popup entries go to the handlers ending in 1 and menu entries to those ending in 2; a new
  // report needs an entry, a handler and a line here for each.
  on(r.popup.centre, &TfrmMain::tbReports1Click);
  on(r.menu.centre, &TfrmMain::ReportCentre2Click);
  on(r.popup.summary, &TfrmMain::ViewAccountSummary1Click);
  on(r.menu.summary, &TfrmMain::ViewAccountSummary2Click);
  on(r.popup.payees, &TfrmMain::PayeeList1Click);
  on(r.menu.payees, &TfrmMain::PayeeList2Click);
  on(r.popup.categories, &TfrmMain::CategoryList1Click);
  on(r.menu.categories, &TfrmMain::CategoryList2Click);
  on(r.popup.payeeChart, &TfrmMain::PayeeIncomeandExpenseChart1Click);
  on(r.menu.payeeChart, &TfrmMain::PayeeIncomeandExpenseChart2Click);
  on(r.popup.categoryChart, &TfrmMain::CategoriesIncomeVsExpenseChart1Click);
  on(r.menu.categoryChart, &TfrmMain::CategoriesIncomeVsExpenseChart2Click);
  on(r.popup.graphs, &TfrmMain::Graphics1Click);
  on(r.menu.graphs, &TfrmMain::Graphics2Click);
  on(r.popup.budget, &TfrmMain::BudgetAnalysis1Click);
  on(r.menu.budget, &TfrmMain::BudgetAnalysis2Click);
}

void TfrmMain::tbReportsClick() { m_reports->ReportCentre(); }
void TfrmMain::tbReports1Click() { m_reports->ReportCentre(); }
void TfrmMain::ReportCentre2Click() { m_reports->ReportCentre(); }
void TfrmMain::ViewAccountSummary1Click() { m_reports->AccountSummary(); }
void TfrmMain::ViewAccountSummary2Click() { m_reports->AccountSummary(); }
// The popup's and the menu's handler must pass the same kind, or one report would differ with the
// place it was opened from.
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
