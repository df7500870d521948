#pragma once
// TfrmMain: Tillwick's main window. It holds the menus and the toolbar
// (TMainMenus), the account and month panel (TAccountPanel, TMonthPanel), the
// register of one account and month (TRegisterGrid) and the entry panel under
// it (TEntryPanel), and connects them to the commands: New and Edit are its
// own, Delete and Mark TTransactionMarks', the file commands TFileCommands',
// Setup, Options, Find and Import TMainCommands', the reports TReportsMenu's;
// TMainAccess keeps it usable from the keyboard.
// Start-up (first show) and exit.
#include "register/ueditmode.h"
#include "store/ustore.h"

#include <QDate>
#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <memory>

class QAction;
class TAccountPanel;
class TEntryPanel;
class TFileCommands;
class TMainAccess;
class TMainCommands;
class TMainMenus;
class TMonthPanel;
class TRegisterGrid;
class TRegisterModel;
class TReportsMenu;
class TTransactionMarks;
class TUserPrompt;
struct TTransaction;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // --- State --------------------------------------------------------------
  TEditMode EditMode() const { return m_mode; }
  std::int32_t CurrentTransaction() const { return m_currentTransaction; }
  QString CurrentDataFile() const;
  int ShownMonth() const;     // the tag of btnMonths
  QString ShownYear() const;  // the selected text of edtYears (empty when none)
  bool FirstShowDone() const { return m_firstShowDone; }
  // True once start-up decided to end Tillwick, or the user left.
  bool EndRequested() const { return m_endRequested; }
  TRegisterModel* RegisterModel() const;
  TEntryPanel* Entry() const { return m_entry; }
  // The recently opened files, most recent first.
  QStringList RecentFiles() const;

  // --- Start-up and shutdown ---------------------------------------------
  void SaveLastUseSettings();
  void AddRecentFile(const QString& path);
  // Reopens the last data file and shows its register (the first show's
  // open, without the rest of the first show); false: end Tillwick.
  bool OpenLastDataFile();
  // A data file named on the command line: opened at the first show in place
  // of the last one; when it cannot be opened, the start goes on as usual.
  void SetStartFile(const QString& path);
  // A data file handed over from outside (a second start): brought to the
  // front and opened through the usual open path, once no window of the
  // first show or modal window is pending; asks first when an entry is open.
  void OpenFileFromOutside(const QString& path);

  // --- Register -----------------------------------------------------------
  void LoadRegister();  // the main grid, no filter
  void SetMonth(int month, int year);
  void ReloadLists();
  void SetEditMode(TEditMode mode);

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
  void BuildEntryPanel(QWidget* parent);
  void BuildRegister();
  void BuildFileCommands();
  void ConnectCommands();
  void AttachPrompt();
  void AttachDataModule();

  // Start-up and exit.
  void FormShow();  // the first-show work, once
  void EndTillwick();

  // The register and the entry panel.
  // The row the user picked (the cursor moved to `row`, counted from 0 below the header).
  void strGridTransactionsSelectCell(int column, int row);
  void SelectCurrentRow();
  void ShowBalances();  // the running balances and the label after a change of one row
  // Empties the panel; no transaction is current.
  void ClearEntryPanel();
  // No file is open: an empty register and panel, no accounts.
  void ShowNoFile();
  // The register moves to a saved entry and keeps it current.
  void ShowSavedEntry(const TTransaction& t);
  // After the payee or category editor closed.
  void AfterItemEditor(bool newItem, const QString& shownNumber);
  // A current transaction whose row still exists.
  bool TransactionSelected() const;

  // --- Parts (each holds its controls, objectName = member name) ---------
  TMainMenus* m_menus = nullptr;
  TAccountPanel* m_accounts = nullptr;
  TMonthPanel* m_month = nullptr;  // on the account panel
  TRegisterGrid* m_grid = nullptr;
  TEntryPanel* m_entry = nullptr;
  TFileCommands* m_files = nullptr;
  TReportsMenu* m_reports = nullptr;  // the menus'
  std::unique_ptr<TTransactionMarks> m_marks;
  std::unique_ptr<TMainCommands> m_commands;
  TMainAccess* m_access = nullptr;

  TUserPrompt* m_prompt = nullptr;
  TEditMode m_mode = TEditMode::Browse;
  std::int32_t m_currentTransaction = -1;
  bool m_loading = false;
  bool m_firstShowDone = false;
  bool m_firstShowRunning = false;
  bool m_firstNew = false;
  bool m_endRequested = false;
  bool m_exiting = false;
  bool m_closeAccepted = false;
  // Set by Save while it reloads the register: the transaction to keep current.
  std::int32_t m_keepCurrent = -1;
};
