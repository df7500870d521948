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

  // One copy of the entries; their objectNames end in 1 (the drop-down) or 2 (the menu).
  struct TEntries {
    QAction *centre, *summary, *payeeChart, *categoryChart, *payees, *categories, *graphs, *budget;
  };
  // The toolbar button (tbReports), its drop-down (PopupMenu1) and the menu (Reports1).
  QAction* tbReports = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* Reports1 = nullptr;
  TEntries popup{};  // the window connects these
  TEntries menu{};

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
