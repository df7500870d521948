#pragma once
// TReportsMenu: the Reports menu of the main window and the toolbar's Reports
// button with its drop-down (the same entries twice), and the reports they
// open. Each report window is created, shown modally and freed; the chart
// previews stay beside the main window.
#include "engine/ureportqueries.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

class TReportsMenu : public QObject {
  Q_OBJECT
 public:
  // What the reports ask of the main window.
  struct THost {
    std::function<std::int32_t()> accountId;  // the register's account; -1 when none
    std::function<QString()> accountName;     // empty when none
    std::function<void()> afterReportCentre;  // the register is drawn again
  };
  // Adds the menu before `before` on the window's menu bar and the button to `bar`.
  TReportsMenu(QMainWindow* window, QAction* before, QToolBar* bar, THost host);

  // The entries (objectName = member name); the window connects them.
  QAction* tbReports = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* ReportCentre1 = nullptr;
  QAction* ViewAccountSummary1 = nullptr;
  QAction* PayeeIncomeandExpenseChart1 = nullptr;
  QAction* CategoriesIncomeVsExpenseChart1 = nullptr;
  QAction* PayeeList1 = nullptr;
  QAction* CategoryList1 = nullptr;
  QAction* Graphics1 = nullptr;
  QAction* BudgetAnalysis1 = nullptr;
  QMenu* Reports1 = nullptr;
  QAction* ReportCentre2 = nullptr;
  QAction* ViewAccountSummary2 = nullptr;
  QAction* PayeeIncomeandExpenseChart2 = nullptr;
  QAction* CategoriesIncomeVsExpenseChart2 = nullptr;
  QAction* PayeeList2 = nullptr;
  QAction* CategoryList2 = nullptr;
  QAction* Graphics2 = nullptr;
  QAction* BudgetAnalysis2 = nullptr;

  // The reports; errors go through to the caller.
  void ReportCentre();
  void AccountSummary();
  void TotalsList(TTotalsKind kind);
  // The date dialog, then the preview beside the main window; the four chart
  // entries stay off while it is open.
  void Chart(TTotalsKind kind);
  void Graphs();
  void BudgetAnalysis();

 private:
  QMainWindow* m_window;
  THost m_host;
};
