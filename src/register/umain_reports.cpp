// TfrmMain: the Reports menu, the toolbar's Reports button with its drop-down
// menu, and their handlers. Each window of the reports library is created by
// its handler, shown modally and freed.
#include "register/umain.h"

#include "reports/pagelayout/ureportpreview.h"
#include "reports/rpt_graphbudget.h"
#include "reports/rpt_incomeexpense.h"
#include "reports/rpt_incomeexpensetext.h"
#include "reports/ugraphreport.h"
#include "reports/uaccountsummary.h"
#include "reports/ureporting.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using tw::ui::NamedAction;

void TfrmMain::BuildReports() {
  // The drop-down and the Reports menu carry the same entries and separators.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  ReportCentre1 = NamedAction(PopupMenu1, QStringLiteral("Report Centre"), "ReportCentre1");
  PopupMenu1->addSeparator();
  ViewAccountSummary1 =
      NamedAction(PopupMenu1, QStringLiteral("View Account Summary"), "ViewAccountSummary1");
  PopupMenu1->addSeparator();
  PayeeIncomeandExpenseChart1 = NamedAction(
      PopupMenu1, QStringLiteral("Payee Income and Expense Chart"), "PayeeIncomeandExpenseChart1");
  CategoriesIncomeVsExpenseChart1 =
      NamedAction(PopupMenu1, QStringLiteral("Categories Income and Expense Chart"),
                  "CategoriesIncomeVsExpenseChart1");
  PopupMenu1->addSeparator();
  PayeeList1 = NamedAction(PopupMenu1, QStringLiteral("Payee List"), "PayeeList1");
  CategoryList1 = NamedAction(PopupMenu1, QStringLiteral("Category List"), "CategoryList1");
  PopupMenu1->addSeparator();
  Graphics1 = NamedAction(PopupMenu1, QStringLiteral("Category and Payee Graphs"), "Graphics1");
  PopupMenu1->addSeparator();
  BudgetAnalysis1 = NamedAction(PopupMenu1, QStringLiteral("Budget Analysis"), "BudgetAnalysis1");

  Reports1 = new QMenu(QStringLiteral("&Reports"), this);
  Reports1->setObjectName(QStringLiteral("Reports1"));
  ReportCentre2 = NamedAction(Reports1, QStringLiteral("Report Centre"), "ReportCentre2");
  Reports1->addSeparator();
  ViewAccountSummary2 =
      NamedAction(Reports1, QStringLiteral("View Account Summary"), "ViewAccountSummary2");
  Reports1->addSeparator();
  PayeeIncomeandExpenseChart2 = NamedAction(
      Reports1, QStringLiteral("Payee Income and Expense Chart"), "PayeeIncomeandExpenseChart2");
  CategoriesIncomeVsExpenseChart2 =
      NamedAction(Reports1, QStringLiteral("Categories Income and Expense Chart"),
                  "CategoriesIncomeVsExpenseChart2");
  Reports1->addSeparator();
  PayeeList2 = NamedAction(Reports1, QStringLiteral("Payee List"), "PayeeList2");
  CategoryList2 = NamedAction(Reports1, QStringLiteral("Category List"), "CategoryList2");
  Reports1->addSeparator();
  Graphics2 = NamedAction(Reports1, QStringLiteral("Category and Payee Graphs"), "Graphics2");
  Reports1->addSeparator();
  BudgetAnalysis2 = NamedAction(Reports1, QStringLiteral("Budget Analysis"), "BudgetAnalysis2");
  // Before the Help menu, after Misc.
  menuBar()->insertMenu(Help1->menuAction(), Reports1);

  tbReports = new QAction(QStringLiteral("Reports"), this);
  tbReports->setObjectName(QStringLiteral("tbReports"));
  tbReports->setToolTip(QStringLiteral("Open the Report Centre (the arrow shows every report)"));
  tbReports->setMenu(PopupMenu1);
  tbUserOptions->addAction(tbReports);
  if (auto* button = qobject_cast<QToolButton*>(tbUserOptions->widgetForAction(tbReports)))
    button->setPopupMode(QToolButton::MenuButtonPopup);

  const auto on = [this](QAction* sender, void (TfrmMain::*handler)()) {
    connect(sender, &QAction::triggered, this,
            [this, handler] { ReportErrors([this, handler] { (this->*handler)(); }); });
  };
  on(tbReports, &TfrmMain::tbReportsClick);
  on(ReportCentre1, &TfrmMain::tbReports1Click);
  on(ReportCentre2, &TfrmMain::ReportCentre2Click);
  on(ViewAccountSummary1, &TfrmMain::ViewAccountSummary1Click);
  on(ViewAccountSummary2, &TfrmMain::ViewAccountSummary2Click);
  on(PayeeList1, &TfrmMain::PayeeList1Click);
  on(PayeeList2, &TfrmMain::PayeeList2Click);
  on(CategoryList1, &TfrmMain::CategoryList1Click);
  on(CategoryList2, &TfrmMain::CategoryList2Click);
  on(PayeeIncomeandExpenseChart1, &TfrmMain::PayeeIncomeandExpenseChart1Click);
  on(PayeeIncomeandExpenseChart2, &TfrmMain::PayeeIncomeandExpenseChart2Click);
  on(CategoriesIncomeVsExpenseChart1, &TfrmMain::CategoriesIncomeVsExpenseChart1Click);
  on(CategoriesIncomeVsExpenseChart2, &TfrmMain::CategoriesIncomeVsExpenseChart2Click);
  on(Graphics1, &TfrmMain::Graphics1Click);
  on(Graphics2, &TfrmMain::Graphics2Click);
  on(BudgetAnalysis1, &TfrmMain::BudgetAnalysis1Click);
  on(BudgetAnalysis2, &TfrmMain::BudgetAnalysis2Click);
}

void TfrmMain::tbReportsClick() {
  {
    TfrmReportCentre frmReportCentre(this);
    const QString account =
        cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
    frmReportCentre.SetStartingAccount(SelectedAccountId(), account);
    frmReportCentre.exec();
  }
  strGridTransactions->viewport()->update();
}

void TfrmMain::tbReports1Click() { tbReportsClick(); }
void TfrmMain::ReportCentre2Click() { tbReportsClick(); }

void TfrmMain::ViewAccountSummary1Click() {
  TfrmAccountSummary frmAccountSummary(this);
  frmAccountSummary.exec();
}
void TfrmMain::ViewAccountSummary2Click() { ViewAccountSummary1Click(); }

void TfrmMain::PayeeList1Click() { ShowTotalsReport(TTotalsKind::Payees, this); }
void TfrmMain::PayeeList2Click() { PayeeList1Click(); }

void TfrmMain::CategoryList1Click() { ShowTotalsReport(TTotalsKind::Categories, this); }
void TfrmMain::CategoryList2Click() { CategoryList1Click(); }

void TfrmMain::ShowChartReport(TTotalsKind kind) {
  TReportPreview* preview = OpenIncomeExpenseChart(kind, this);
  if (!preview) return;
  const std::array<QPointer<QAction>, 4> entries = {
      PayeeIncomeandExpenseChart1, PayeeIncomeandExpenseChart2, CategoriesIncomeVsExpenseChart1,
      CategoriesIncomeVsExpenseChart2};
  for (const auto& a : entries) a->setEnabled(false);
  // The preview frees itself when closed; closing is what gives the entries back.
  connect(preview, &QDialog::finished, this, [entries] {
    for (const auto& a : entries)
      if (a) a->setEnabled(true);
  });
}

void TfrmMain::PayeeIncomeandExpenseChart1Click() { ShowChartReport(TTotalsKind::Payees); }
void TfrmMain::PayeeIncomeandExpenseChart2Click() { PayeeIncomeandExpenseChart1Click(); }

void TfrmMain::CategoriesIncomeVsExpenseChart1Click() { ShowChartReport(TTotalsKind::Categories); }
void TfrmMain::CategoriesIncomeVsExpenseChart2Click() { CategoriesIncomeVsExpenseChart1Click(); }

void TfrmMain::Graphics1Click() {
  TfrmGraphReports frmGraphReports(this);
  frmGraphReports.exec();
}
void TfrmMain::Graphics2Click() { Graphics1Click(); }

void TfrmMain::BudgetAnalysis1Click() {
  TfrmGraphBudget frmGraphBudget(this);
  frmGraphBudget.exec();
}
void TfrmMain::BudgetAnalysis2Click() { BudgetAnalysis1Click(); }
