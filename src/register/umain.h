#pragma once
#include "store/ustore.h"
// TfrmMain: Tillwick's main window. The register of one account and month
// (account panel, month panel, the grid), the entry panel under it (its own
// class, TEntryPanel), the transaction commands (new, edit, delete, mark), the
// File, Setup, Options, Tools, Misc and Help menus, start-up (first show) and
// exit.
#include "engine/ureportqueries.h"
#include "engine/utransaction.h"
#include "register/ueditmode.h"

#include <QDate>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QEvent;
class QKeyEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QTabBar;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class TRegisterModel;
class TUserPrompt;

class TEntryPanel;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // --- State --------------------------------------------------------------
  TEditMode EditMode() const { return m_mode; }
  std::int32_t CurrentTransaction() const { return m_currentTransaction; }
  QString CurrentDataFile() const { return m_currentDataFile; }
  int ShownMonth() const;     // the tag of btnMonths
  QString ShownYear() const;  // the selected text of edtYears (empty when none)
  bool Loading() const { return m_loading; }
  bool FirstShowDone() const { return m_firstShowDone; }
  // True once start-up decided to end Tillwick, or the user left.
  bool EndRequested() const { return m_endRequested; }
  TRegisterModel* RegisterModel() const { return m_model; }
  // The recently opened files, most recent first.
  QStringList RecentFiles() const { return m_recentFiles; }

  // --- Start-up and shutdown ---------------------------------------------
  void FormShow();          // the first-show work, once
  bool OpenLastDataFile();  // false: end Tillwick
  void SaveLastUseSettings();
  void AddRecentFile(const QString& path);
  // A data file named on the command line: opened at the first show in place
  // of the last one; when it cannot be opened, the start goes on as usual.
  void SetStartFile(const QString& path) { m_startFile = path; }
  // A data file handed over from outside (a second start): brought to the
  // front and opened through the usual open path, once no window of the
  // first show or modal window is pending; asks first when an entry is open.
  void OpenFileFromOutside(const QString& path);

  // --- Register -----------------------------------------------------------
  void LoadRegister();  // the main grid, no filter
  void SetupRegisterGrid();
  void AddRegisterRow(const TTransaction& t);
  void UpdateRegisterRow(const TTransaction& t);
  void RemoveRegisterRow(std::int32_t id);
  void SelectCurrentRow();
  Money FillRunningBalances(Money opening);
  void FitRegisterColumns();
  void SetMonth(int month, int year);
  void StepMonth(bool forward);
  QDate FirstDayOfShownMonth() const;
  QDate LastDayOfShownMonth() const;
  void ReloadLists();
  void SetEditMode(TEditMode mode);
  // The row selection (the cursor moved to `row`, counted from 0 below the header).
  void strGridTransactionsSelectCell(int column, int row);
  int GridCursorRow() const { return m_cursorRow; }

  // --- Entry panel -------------------------------------------------------
  TEntryPanel* entry = nullptr;
  // Empties the panel; no transaction is current.
  void ClearEntryPanel();

  // --- Controls (objectName = member name) --------------------------------
  // Menus
  QMenu* File1 = nullptr;
  QAction* NewTransaction1 = nullptr;
  QAction* EditTransaction1 = nullptr;
  QAction* DeleteTransaction1 = nullptr;
  QAction* NewTillwickfile1 = nullptr;
  QAction* OpenTillwickfile1 = nullptr;
  QAction* Import1 = nullptr;
  QAction* ImportBankStatement1 = nullptr;
  QAction* N4 = nullptr;  // the separator under Import1
  QMenu* MRU1 = nullptr;
  QAction* Exit1 = nullptr;
  QMenu* Setup1 = nullptr;
  QAction* Currencylist1 = nullptr;
  QAction* Accounts1 = nullptr;
  QAction* PAyee1 = nullptr;
  QAction* Categories1 = nullptr;
  QMenu* Options1 = nullptr;
  QAction* Programoptions1 = nullptr;
  QAction* Passwordprotectthisfile1 = nullptr;
  QMenu* ools1 = nullptr;
  QAction* CompactRepair1 = nullptr;
  QAction* Backup1 = nullptr;
  QAction* Restore1 = nullptr;
  QMenu* RestoreOptions1 = nullptr;
  QAction* RestoreasStartup1 = nullptr;
  QAction* Restoreaslastclose1 = nullptr;
  QMenu* Misc1 = nullptr;
  QAction* MarkAsUnset = nullptr;
  QAction* MarkAsCleared1 = nullptr;
  QAction* MarkedAsCleared1 = nullptr;
  QAction* MarkasReconciled1 = nullptr;
  QAction* Find1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* Help2 = nullptr;
  QAction* CheckforUpdates1 = nullptr;
  // Account panel
  QFrame* Panel5 = nullptr;
  QLabel* Label7 = nullptr;
  QComboBox* cmbAccounts = nullptr;
  QPushButton* btnNewAccount = nullptr;
  QLabel* StaticText1 = nullptr;
  QLabel* lblAccountStatus = nullptr;
  // Month panel
  QFrame* pnlMonth = nullptr;
  QToolButton* btnMonths = nullptr;
  QMenu* PopupMonths = nullptr;
  QComboBox* edtYears = nullptr;
  QPushButton* btnLessDate = nullptr;
  QPushButton* btnToday = nullptr;
  QPushButton* btnMoreDate = nullptr;
  // Toolbar
  QToolBar* tbUserOptions = nullptr;
  QAction* tbNew = nullptr;
  QAction* tbEdit = nullptr;
  QAction* tbDelete = nullptr;
  // Reports: the toolbar button with its drop-down and the Reports menu
  QAction* tbReports = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* ReportCentre1 = nullptr;
  QAction* ViewAccountSummary1 = nullptr;
  QAction* PayeeList1 = nullptr;
  QAction* CategoryList1 = nullptr;
  QAction* PayeeIncomeandExpenseChart1 = nullptr;
  QAction* CategoriesIncomeVsExpenseChart1 = nullptr;
  QAction* Graphics1 = nullptr;
  QAction* BudgetAnalysis1 = nullptr;
  QMenu* Reports1 = nullptr;
  QAction* ReportCentre2 = nullptr;
  QAction* ViewAccountSummary2 = nullptr;
  QAction* PayeeList2 = nullptr;
  QAction* CategoryList2 = nullptr;
  QAction* PayeeIncomeandExpenseChart2 = nullptr;
  QAction* CategoriesIncomeVsExpenseChart2 = nullptr;
  QAction* Graphics2 = nullptr;
  QAction* BudgetAnalysis2 = nullptr;
  // Register
  QTableView* strGridTransactions = nullptr;
  QLabel* lblNoTransactions = nullptr;

 Q_SIGNALS:
  // Start-up decided to end Tillwick, or the user left: the event loop should end.
  void TillwickEnded();
  // The first-show work has run (or stopped at an end decision).
  void FirstShowFinished();

 public Q_SLOTS:
  // Transaction commands (toolbar, File menu, grid). Each handler lets errors
  // through; the connections report them (ReportErrors) and Tillwick goes on.
  void tbNewClick();
  void NewTransaction1Click();
  void tbEditClick();
  void EditTransaction1Click();
  void strGridTransactionsDblClick();
  void tbDeleteClick();
  void DeleteTransaction1Click();
  // Misc menu
  void MarkAsUnsetClick();
  void MarkAsCleared1Click();
  void MarkedAsCleared1Click();
  void MarkasReconciled1Click();
  void Find1Click();
  // Setup menu and the account panel's "..." button
  void Currencylist1Click();
  void Accounts1Click();
  void btnNewAccountClick();
  void PAyee1Click();
  void Categories1Click();
  // Options menu
  void Programoptions1Click();
  void Passwordprotectthisfile1Click();
  // File menu
  void NewTillwickfile1Click();
  void OpenTillwickfile1Click();
  void RegMru1ItemClick(const QString& path);
  void Import1Click();
  void ImportBankStatement1Click();
  void Exit1Click();
  // Tools menu
  void CompactRepair1Click();
  void Backup1Click();
  void Restore1Click();
  void RestoreasStartup1Click();
  void Restoreaslastclose1Click();
  // Reports (toolbar button, its drop-down and the Reports menu)
  void tbReportsClick();
  void tbReports1Click();
  void ReportCentre2Click();
  void ViewAccountSummary1Click();
  void ViewAccountSummary2Click();
  void PayeeList1Click();
  void PayeeList2Click();
  void CategoryList1Click();
  void CategoryList2Click();
  void PayeeIncomeandExpenseChart1Click();
  void PayeeIncomeandExpenseChart2Click();
  void CategoriesIncomeVsExpenseChart1Click();
  void CategoriesIncomeVsExpenseChart2Click();
  void Graphics1Click();
  void Graphics2Click();
  void BudgetAnalysis1Click();
  void BudgetAnalysis2Click();
  // Help menu
  void Help2Click();
  void CheckforUpdates1Click();
  // Register
  void cmbAccountsChange();
  void edtYearsChange();
  void btnMonthsClick();
  void PopulateMonth(QAction* item);
  void btnLessDateClick();
  void btnTodayClick();
  void btnMoreDateClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;    // FormCloseQuery
  void resizeEvent(QResizeEvent* event) override;  // FormResize

 private:
  // Construction, one part of the window each.
  void BuildMenus();
  void BuildAccountPanel(QWidget* parent);
  void BuildToolbar(QWidget* parent);
  void BuildRegister(QWidget* parent);
  void BuildEntryPanel(QWidget* parent);
  // The register moves to a saved entry and keeps it current.
  void ShowSavedEntry(const TTransaction& t);
  // After the payee or category editor closed.
  void AfterItemEditor(bool newItem, const QString& shownNumber);
  void ConnectCommands();
  // Accessible names, buddies, the account and month keys, the focus rule
  // (umain_access.cpp); run once at the end of construction.
  void SetUpAccess();
  // The focus after a command that leaves it nowhere: the panel's payee box
  // during an entry, else the grid when it shows, else the account box.
  void FocusRegister();
  // FocusRegister when the focus is nowhere in the window, or `before` (the
  // control that had it) went away.
  void KeepFocus(QWidget* before = nullptr);
  void AttachPrompt();
  void AttachDataModule();

  // Start-up and exit helpers.
  void EndTillwick();
  void FillYears();
  void ShowMonthWithoutLoading(int month, int year);
  // A refused start-up open: "Wrong Password" and an emptied last_opened_db
  // for a password not given; otherwise the reason, and the next start tries
  // the same file again. Tillwick ends.
  void StartOpenFailed(const QString& path, const TOpenFailure& why);
  bool OpenDefaultDataFile();
  bool OpenStartFile();
  bool CheckOutsideFile(const QString& path);
  bool OpenChosenFile(const QString& name);
  void RunUpdateSchedule(const QDate& today);
  void ReadWindowPosition();
  void WriteWindowPosition();
  static QString WindowPositionPrefix();
  void ReadRecentFiles();
  void WriteRecentFiles();
  void RebuildRecentMenu();

  // File and backup helpers.
  // Connects the current data file again after a refused open (it was verified).
  void ReconnectCurrentFile();
  // Restore1Click step 2 with a given archive and folder.
  void RestoreFrom(const QString& archive, const QString& folder);
  void RestoreAutomaticBackup(const QString& suffix, const QString& question);
  QString BackupDialogFolder() const;
  void AfterRefusedOpen(const QString& previous);

  // Transaction command helpers.
  // A current transaction whose row still exists.
  bool TransactionSelected() const;
  void MarkAs(const QString& status);
  // Refills cmbAccounts (alphabetical) and selects `name` (nothing when empty or gone).
  void FillAccountList(const QString& name);
  // Refills the transfer-to list, keeping the chosen account when it is still there.
  void RefreshTransferList();
  // The Setup menu's reload: the register in Browse mode; an entry under way is kept.
  void ReloadAfterSetup();

  // The Reports menu, the toolbar's Reports button and their drop-down.
  void BuildReports();
  // The chart reports: the date dialog, then the preview beside the main
  // window; the four chart-report entries stay off while it is open.
  void ShowChartReport(TTotalsKind kind);

  // Register helpers.
  void MoveGridCursor(int row);  // runs the row selection when the row changes
  void ScrollToCursorLater();    // once the grid's layout has run
  void ShowBalanceLabel(std::int32_t accountId);
  void ApplyTransferList();
  std::int32_t SelectedAccountId() const;
  TRegisterModel* m_model = nullptr;
  // Each column's widest text; measured again only when the rows change.
  std::array<int, 10> m_widest{};
  bool m_widestValid = false;
  // Text widths in the grid's font (characters' advances cached).
  std::function<int(const QString&)> m_textWidth;
  QFont m_measuredFont;
  bool m_tabularDigits = false;
  QStackedLayout* m_registerStack = nullptr;
  QPointer<QWidget> m_helpWindow;
  TUserPrompt* m_prompt = nullptr;

  TEditMode m_mode = TEditMode::Browse;
  std::int32_t m_currentTransaction = -1;
  QString m_currentDataFile;
  QString m_startFile;
  QStringList m_recentFiles;
  int m_cursorRow = 0;
  bool m_loading = false;
  bool m_firstShowDone = false;
  bool m_firstShowRunning = false;
  bool m_firstNew = false;
  bool m_endRequested = false;
  bool m_exiting = false;
  bool m_closeAccepted = false;
  bool m_movingCursor = false;
  bool m_scrollPending = false;
  // Set by Save while it reloads the register: the transaction to keep current.
  std::int32_t m_keepCurrent = -1;
};
