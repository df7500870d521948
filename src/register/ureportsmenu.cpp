/*
 * Fills the toolbar drop-down and the Reports menu from one helper, then opens the reports on
 * request. The constructor only builds the actions and keeps them in `popup` and `menu`; it
 * connects none of them to the report methods. Four reports are local dialogs that live until
 * exec() returns, while Chart leaves a preview open and ties the enabled state of the chart
 * entries in both copies to it.
 */
#include "register/ureportsmenu.h"

#include "reports/pagelayout/ureportpreview.h"
#include "reports/rpt_graphbudget.h"
#include "reports/rpt_incomeexpense.h"
#include "reports/rpt_incomeexpensetext.h"
#include "reports/uaccountsummary.h"
#include "reports/ugraphreport.h"
#include "reports/ureporting.h"
#include "ui/uwidgets.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <array>

using tw::ui::NamedAction;

namespace {

// The entries of one copy of the menu, with its separators; names end in `n`.
TReportsMenu::TEntries AddEntries(QMenu* menu, char n) {
  const auto add = [&](const char* text, const char* name) {
    // The suffix keeps the object names of the two copies apart: "PayeeList" becomes "PayeeList1"
    // in the drop-down and "PayeeList2" in the menu.
    const QByteArray objectName = QByteArray(name) + n;
    return NamedAction(menu, QString::fromLatin1(text), objectName.constData());
  };
  TReportsMenu::TEntries e{};
  e.centre = add("Report Centre", "ReportCentre");
  menu->addSeparator();
  e.summary = add("View Account Summary", "ViewAccountSummary");
  menu->addSeparator();
  e.payeeChart = add("Payee Income and Expense Chart", "PayeeIncomeandExpenseChart");
  e.categoryChart = add("Categories Income and Expense Chart", "CategoriesIncomeVsExpenseChart");
  menu->addSeparator();
  e.payees = add("Payee List", "PayeeList");
  e.categories = add("Category List", "CategoryList");
  menu->addSeparator();
  e.graphs = add("Category and Payee Graphs", "Graphics");
  menu->addSeparator();
  e.budget = add("Budget Analysis", "BudgetAnalysis");
  return e;
}

}  // namespace

TReportsMenu::TReportsMenu(QMainWindow* window, QAction* before, QToolBar* bar, THost host)
    : QObject(window), m_window(window), m_host(std::move(host)) {
  setObjectName(QStringLiteral("ReportsMenu"));
  // The drop-down and the Reports menu carry the same entries and separators.
  PopupMenu1 = new QMenu(window);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  popup = AddEntries(PopupMenu1, '1');

  Reports1 = new QMenu(QStringLiteral("&Reports"), window);
  Reports1->setObjectName(QStringLiteral("Reports1"));
  menu = AddEntries(Reports1, '2');
  window->menuBar()->insertMenu(before, Reports1);

  tbReports = new QAction(QStringLiteral("Reports"), window);
  tbReports->setObjectName(QStringLiteral("tbReports"));
  tbReports->setToolTip(QStringLiteral("Open the Report Centre (the arrow shows every report)"));
  tbReports->setMenu(PopupMenu1);
  bar->addAction(tbReports);
  // MenuButtonPopup splits the button, so a click triggers tbReports itself and only the arrow
  // opens the drop-down.
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(tbReports)))
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void TReportsMenu::ReportCentre() {
  {
    // The inner block destroys the dialog before afterReportCentre runs, so the host's redraw
    // happens with the Report Centre already gone.
    TfrmReportCentre frmReportCentre(m_window);
    frmReportCentre.SetStartingAccount(m_host.accountId(), m_host.accountName());
    frmReportCentre.exec();
  }
  m_host.afterReportCentre();
}

void TReportsMenu::AccountSummary() {
  TfrmAccountSummary frmAccountSummary(m_window);
  frmAccountSummary.exec();
}

void TReportsMenu::TotalsList(TTotalsKind kind) { ShowTotalsReport(kind, m_window); }

void TReportsMenu::Chart(TTotalsKind kind) {
  TReportPreview* preview = OpenIncomeExpenseChart(kind, m_window);
  // Without a preview there is no finished signal to switch the entries on again, so they must not
  // be switched off.
  if (!preview) return;
  // Both kinds are held, so an open payee chart blocks the category chart too. QPointer turns null
  // if an action is destroyed before the preview closes, which the handler checks.
  const std::array<QPointer<QAction>, 4> entries = {popup.payeeChart, menu.payeeChart,
                                                    popup.categoryChart, menu.categoryChart};
  for (const auto& a : entries) a->setEnabled(false);
  // The preview frees itself when closed; closing is what gives the entries back.
  connect(preview, &QDialog::finished, this, [entries] {
    for (const auto& a : entries)
      if (a) a->setEnabled(true);
  });
}

void TReportsMenu::Graphs() {
  TfrmGraphReports frmGraphReports(m_window);
  frmGraphReports.exec();
}

void TReportsMenu::BudgetAnalysis() {
  TfrmGraphBudget frmGraphBudget(m_window);
  frmGraphBudget.exec();
}
