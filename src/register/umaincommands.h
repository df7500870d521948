#pragma once
// TMainCommands: the work of the main window's Setup and Options menus, Find
// and the two imports. Each runs its window, then brings the account list,
// the entry panel's lists and the register up to date through the window.
class QTableView;
class TAccountPanel;
class TEntryPanel;
class TfrmMain;

class TMainCommands {
 public:
  TMainCommands(TfrmMain* window, TAccountPanel* accounts, TEntryPanel* entry, QTableView* grid);

  // The Setup menu (Accounts also the account panel's "..." button).
  void Currencies();
  void Accounts();
  void Payees();
  void Categories();
  // The Options menu.
  void ProgramOptions();
  void PasswordProtection();
  void Find();
  void Import();
  void ImportBankStatement();

 private:
  bool Entering() const;  // an entry is under way
  // The register in Browse mode; an entry under way is kept.
  void ReloadAfterSetup();

  TfrmMain* m_window;
  TAccountPanel* m_accounts;
  TEntryPanel* m_entry;
  QTableView* m_grid;
};
