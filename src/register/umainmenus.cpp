/*
 * Builds the main window's menus and toolbar and ties each action to a member function of the
 * window. The constructor fills the menu bar, BuildToolbar adds the toolbar and the Reports menu,
 * and Connect comes last because it uses the actions of both. No command is carried out here: a
 * click goes on to TfrmMain. SetBrowsing and SetRowCommands later switch actions on and off, and
 * both write the state of tbEdit and tbDelete, so the later call decides.
 */
#include "register/umainmenus.h"
#include "register/umain.h"
#include "register/uformparts.h"
#include "ui/uerrors.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace formparts;

// Entries appear on screen in the order they are added here. The toolbar pointers and m_reports
// stay null until BuildToolbar runs. The menus own their actions, so the members are plain
// pointers and nothing here deletes them.
TMainMenus::TMainMenus(TfrmMain* window) : QObject(window), m_window(window) {
  QMenuBar* bar = window->menuBar();
  QMenu* File1 = Named(bar->addMenu(QStringLiteral("&File")), "File1");
  NewTransaction1 = Named(File1->addAction(QStringLiteral("New Transaction")), "NewTransaction1");
  NewTransaction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  EditTransaction1 =
      Named(File1->addAction(QStringLiteral("Edit Transaction")), "EditTransaction1");
  EditTransaction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  DeleteTransaction1 =
      Named(File1->addAction(QStringLiteral("Delete Transaction")), "DeleteTransaction1");
  DeleteTransaction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  File1->addSeparator();
  NewTillwickfile1 =
      Named(File1->addAction(QStringLiteral("Create new Tillwick file")), "NewTillwickfile1");
  // The hint keeps its line breaks; the status line shows them as spaces.
  const QString newHint = QStringLiteral(
      "Create a new Tillwick file where you may store your transactions\n\n<Hint>\nIf you wish "
      "to skip the Wizard click cancel, in the Wizard Dialog, after you save the file.");
  NewTillwickfile1->setToolTip(newHint);
  // replace() changes the string it is called on, so it works on a copy and the tooltip text keeps
  // its breaks. The empty line before <Hint> becomes two spaces, the break after it one.
  NewTillwickfile1->setStatusTip(QString(newHint).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  OpenTillwickfile1 =
      Named(File1->addAction(QStringLiteral("Open a Tillwick file ...")), "OpenTillwickfile1");
  OpenTillwickfile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Above "Import ...", whose separator follows it.
  ImportBankStatement1 =
      Named(File1->addAction(QStringLiteral("Import Bank Statement...")), "ImportBankStatement1");
  Import1 = Named(File1->addAction(QStringLiteral("Import ...")), "Import1");
  Named(File1->addSeparator(), "N4");
  // The submenu starts empty; RecentFilesMenu() hands it out to be filled.
  MRU1 = Named(File1->addMenu(QStringLiteral("Recently opened files")), "MRU1");
  File1->addSeparator();
  Exit1 = Named(File1->addAction(QStringLiteral("E&xit")), "Exit1");
  // A QMenu does not show its actions' tooltips by default; without this the hint set above would
  // appear in the status line only.
  File1->setToolTipsVisible(true);

  QMenu* Setup1 = Named(bar->addMenu(QStringLiteral("&Setup")), "Setup1");
  Currencylist1 = Named(Setup1->addAction(QStringLiteral("Currencies")), "Currencylist1");
  Accounts1 = Named(Setup1->addAction(QStringLiteral("Accounts")), "Accounts1");
  Setup1->addSeparator();
  PAyee1 = Named(Setup1->addAction(QStringLiteral("Payees and Budgets")), "PAyee1");
  Categories1 = Named(Setup1->addAction(QStringLiteral("Categories and Budgets")), "Categories1");

  QMenu* Options1 = Named(bar->addMenu(QStringLiteral("&Options")), "Options1");
  Programoptions1 =
      Named(Options1->addAction(QStringLiteral("Program options")), "Programoptions1");
  Passwordprotectthisfile1 =
      Named(Options1->addAction(QStringLiteral("Password protection")), "Passwordprotectthisfile1");

  QMenu* ools1 = Named(bar->addMenu(QStringLiteral("&Tools")), "ools1");
  CompactRepair1 =
      Named(ools1->addAction(QStringLiteral("Validate and Optimise database")), "CompactRepair1");
  ools1->addSeparator();
  Backup1 = Named(ools1->addAction(QStringLiteral("Backup database")), "Backup1");
  Restore1 = Named(ools1->addAction(QStringLiteral("Restore database")), "Restore1");
  // A local is enough here, as for most menus: nothing needs it after the constructor and its
  // parent menu keeps it alive.
  QMenu* RestoreOptions1 =
      Named(ools1->addMenu(QStringLiteral("Restore Options")), "RestoreOptions1");
  RestoreasStartup1 = Named(RestoreOptions1->addAction(QStringLiteral(
                                "Restore as before you started this session of Tillwick")),
                            "RestoreasStartup1");
  Restoreaslastclose1 = Named(
      RestoreOptions1->addAction(QStringLiteral("Restore as the last time you closed Tillwick")),
      "Restoreaslastclose1");

  QMenu* Misc1 = Named(bar->addMenu(QStringLiteral("&Misc")), "Misc1");
  MarkAsUnset = Named(Misc1->addAction(QStringLiteral("Mark as Unset")), "MarkAsUnset");
  MarkAsUnset->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
  // Go by the label, not the name: MarkAsCleared1 is the Void entry (Ctrl+Shift+V), while
  // MarkedAsCleared1 below it is the Cleared one (Ctrl+Shift+C). Mixing up the two would set the
  // wrong state on a transaction.
  MarkAsCleared1 = Named(Misc1->addAction(QStringLiteral("Mark as Void")), "MarkAsCleared1");
  MarkAsCleared1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  MarkedAsCleared1 = Named(Misc1->addAction(QStringLiteral("Mark as Cleared")), "MarkedAsCleared1");
  MarkedAsCleared1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  MarkasReconciled1 =
      Named(Misc1->addAction(QStringLiteral("Mark as Reconciled")), "MarkasReconciled1");
  MarkasReconciled1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  Misc1->addSeparator();
  Find1 = Named(Misc1->addAction(QStringLiteral("&Find")), "Find1");
  Find1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

  // Kept as a member because BuildToolbar passes its menuAction() on as the place before which the
  // Reports menu goes.
  Help1 = Named(bar->addMenu(QStringLiteral("&Help")), "Help1");
  Help2 = Named(Help1->addAction(QStringLiteral("Help")), "Help2");
  Help2->setShortcut(QKeySequence(Qt::Key_F1));
  // The default context would let F1 work only while the main window is active; this one extends
  // it to the program's other windows.
  Help2->setShortcutContext(Qt::ApplicationShortcut);
  Help1->addSeparator();
  CheckforUpdates1 =
      Named(Help1->addAction(QStringLiteral("Check for Updates...")), "CheckforUpdates1");
}

// Call it once, after the constructor and before Connect, SetBrowsing or SetRowCommands, which all
// use the pointers set here. A second call would build another toolbar and overwrite the pointers
// to the first.
void TMainMenus::BuildToolbar(QWidget* parent, TReportsMenu::THost host) {
  tbUserOptions = Named(new QToolBar(parent), "tbUserOptions");
  tbUserOptions->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbUserOptions->setMovable(false);
  tbUserOptions->setFloatable(false);
  tbNew = Named(tbUserOptions->addAction(QStringLiteral("&New Transaction")), "tbNew");
  tbEdit = Named(tbUserOptions->addAction(QStringLiteral("&Edit Transaction")), "tbEdit");
  tbDelete = Named(tbUserOptions->addAction(QStringLiteral("&Delete Transaction")), "tbDelete");
  // A button takes its action's icon text, which drops the "&" unless it is
  // set: with it the buttons show their mnemonics and Alt+N, Alt+E, Alt+D work.
  for (QAction* a : {tbNew, tbEdit, tbDelete}) a->setIconText(a->text());
  tbNew->setToolTip(QStringLiteral(
      "Enter a new transaction. (Or double-click the empty transaction panel below.)"));
  tbEdit->setToolTip(
      QStringLiteral("Edit the selected transaction. (Or double-click it in the register.)"));
  tbDelete->setToolTip(QStringLiteral("Deletes a selected transaction."));
  // Comes last so that the Reports button lands after New, Edit and Delete. `host` is moved from
  // here and must not be used afterwards.
  m_reports = new TReportsMenu(m_window, Help1->menuAction(), tbUserOptions, std::move(host));
}

// Run it once only: the connections are not unique, so a second call would make each click run its
// handler twice.
void TMainMenus::Connect() {
  // These ten reach their handlers directly, with no ReportErrors around them. Such a handler has
  // to deal with its own exceptions, since Qt does not support letting one escape from a slot into
  // the event loop.
  connect(NewTillwickfile1, &QAction::triggered, m_window, &TfrmMain::NewTillwickfile1Click);
  connect(OpenTillwickfile1, &QAction::triggered, m_window, &TfrmMain::OpenTillwickfile1Click);
  connect(Exit1, &QAction::triggered, m_window, &TfrmMain::Exit1Click);
  connect(CompactRepair1, &QAction::triggered, m_window, &TfrmMain::CompactRepair1Click);
  connect(Backup1, &QAction::triggered, m_window, &TfrmMain::Backup1Click);
  connect(Restore1, &QAction::triggered, m_window, &TfrmMain::Restore1Click);
  connect(RestoreasStartup1, &QAction::triggered, m_window, &TfrmMain::RestoreasStartup1Click);
  connect(Restoreaslastclose1, &QAction::triggered, m_window, &TfrmMain::Restoreaslastclose1Click);
  connect(Help2, &QAction::triggered, m_window, &TfrmMain::Help2Click);
  connect(CheckforUpdates1, &QAction::triggered, m_window, &TfrmMain::CheckforUpdates1Click);
  // The rest report the errors they let through and Tillwick goes on.
  const auto on = [this](QAction* sender, void (TfrmMain::*handler)()) {
    // The lambda holds the window pointer and the handler by value, so it does not depend on this
    // object or on the local `on`. With m_window as the context object, Qt drops the connection
    // when the window is destroyed. A click on tbEdit, for example, runs ReportErrors, which calls
    // tbEditClick on the window.
    connect(sender, &QAction::triggered, m_window,
            [w = m_window, handler] { ReportErrors([w, handler] { (w->*handler)(); }); });
  };
  on(tbNew, &TfrmMain::tbNewClick);
  on(tbEdit, &TfrmMain::tbEditClick);
  on(tbDelete, &TfrmMain::tbDeleteClick);
  on(NewTransaction1, &TfrmMain::NewTransaction1Click);
  on(EditTransaction1, &TfrmMain::EditTransaction1Click);
  on(DeleteTransaction1, &TfrmMain::DeleteTransaction1Click);
  on(MarkAsUnset, &TfrmMain::MarkAsUnsetClick);
  on(MarkAsCleared1, &TfrmMain::MarkAsCleared1Click);
  on(MarkedAsCleared1, &TfrmMain::MarkedAsCleared1Click);
  on(MarkasReconciled1, &TfrmMain::MarkasReconciled1Click);
  on(Find1, &TfrmMain::Find1Click);
  on(Import1, &TfrmMain::Import1Click);
  on(ImportBankStatement1, &TfrmMain::ImportBankStatement1Click);
  on(Currencylist1, &TfrmMain::Currencylist1Click);
  on(Accounts1, &TfrmMain::Accounts1Click);
  on(PAyee1, &TfrmMain::PAyee1Click);
  on(Categories1, &TfrmMain::Categories1Click);
  on(Programoptions1, &TfrmMain::Programoptions1Click);
  on(Passwordprotectthisfile1, &TfrmMain::Passwordprotectthisfile1Click);
  // Dereferences m_reports, which is null until BuildToolbar has run.
  const TReportsMenu& r = *m_reports;
  on(r.tbReports, &TfrmMain::tbReportsClick);
  // Each report is reachable twice, from the toolbar button's popup and from the menu bar, with a
  // separate action for each. The popup's actions go to the handlers ending in 1, the menu's to
  // those ending in 2; a new report needs both lines.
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

// A disabled action ignores its shortcut too, so Ctrl+N, Ctrl+E and Ctrl+D go quiet together with
// the buttons. Find, the Mark entries, the imports and the Setup menu are not touched, so their
// handlers can still be reached while `browse` is false.
void TMainMenus::SetBrowsing(bool browse) {
  for (QAction* a : {tbNew, tbEdit, tbDelete, m_reports->tbReports, NewTransaction1,
                     EditTransaction1, DeleteTransaction1})
    a->setEnabled(browse);
}

// Call it after SetBrowsing(true), which turns Edit and Delete on whatever the register shows.
// With SetBrowsing(true) and then SetRowCommands(false), tbNew stays on and tbEdit and tbDelete go
// off, while the File menu's Edit and Delete remain on. Passing true while not browsing would undo
// part of SetBrowsing(false).
void TMainMenus::SetRowCommands(bool any) {
  tbEdit->setEnabled(any);
  tbDelete->setEnabled(any);
}
