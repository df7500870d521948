#pragma once
// TMainMenus: the main window's menu bar, its toolbar (tbUserOptions) and the
// Reports menu with the toolbar's Reports button (TReportsMenu), each entry
// connected to the window's handler of its name.
#include "register/ureportsmenu.h"

#include <QObject>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TfrmMain;

class TMainMenus : public QObject {
 public:
  // Builds the menu bar of `window`; a child of it.
  explicit TMainMenus(TfrmMain* window);
  // Builds the toolbar on `parent`, then the Reports menu before Help and its
  // button at the toolbar's end.
  void BuildToolbar(QWidget* parent, TReportsMenu::THost host);
  // Connects every entry; the transaction, Misc, Setup, Options, Import and
  // Reports commands report the errors they let through (ReportErrors).
  void Connect();

  QToolBar* Toolbar() const { return tbUserOptions; }
  QMenu* RecentFilesMenu() const { return MRU1; }
  TReportsMenu* Reports() const { return m_reports; }
  // New, Edit, Delete (menu and toolbar) and Reports: on only while browsing.
  void SetBrowsing(bool browse);
  // The toolbar's Edit and Delete: on when the register shows a transaction.
  void SetRowCommands(bool any);

 private:
  TfrmMain* m_window;
  TReportsMenu* m_reports = nullptr;
  // File
  QAction* NewTransaction1 = nullptr;
  QAction* EditTransaction1 = nullptr;
  QAction* DeleteTransaction1 = nullptr;
  QAction* NewTillwickfile1 = nullptr;
  QAction* OpenTillwickfile1 = nullptr;
  QAction* Import1 = nullptr;
  QAction* ImportBankStatement1 = nullptr;
  QMenu* MRU1 = nullptr;
  QAction* Exit1 = nullptr;
  // Setup and Options
  QAction* Currencylist1 = nullptr;
  QAction* Accounts1 = nullptr;
  QAction* PAyee1 = nullptr;
  QAction* Categories1 = nullptr;
  QAction* Programoptions1 = nullptr;
  QAction* Passwordprotectthisfile1 = nullptr;
  // Tools
  QAction* CompactRepair1 = nullptr;
  QAction* Backup1 = nullptr;
  QAction* Restore1 = nullptr;
  QAction* RestoreasStartup1 = nullptr;
  QAction* Restoreaslastclose1 = nullptr;
  // Misc
  QAction* MarkAsUnset = nullptr;
  QAction* MarkAsCleared1 = nullptr;
  QAction* MarkedAsCleared1 = nullptr;
  QAction* MarkasReconciled1 = nullptr;
  QAction* Find1 = nullptr;
  // Help
  QMenu* Help1 = nullptr;
  QAction* Help2 = nullptr;
  QAction* CheckforUpdates1 = nullptr;
  // Toolbar
  QToolBar* tbUserOptions = nullptr;
  QAction* tbNew = nullptr;
  QAction* tbEdit = nullptr;
  QAction* tbDelete = nullptr;
};
