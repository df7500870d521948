#include "register/umaincommands.h"

#include "engine/ulookups.h"
#include "register/uaccountpanel.h"
#include "register/uentrypanel.h"
#include "register/umain.h"
#include "setup/uoptionscommands.h"
#include "setup/usetupcommands.h"
#include "tools/ufind.h"
#include "tools/uimport.h"
#include "tools/ustatementform.h"

#include <QComboBox>
#include <QTableView>

TMainCommands::TMainCommands(TfrmMain* window, TAccountPanel* accounts, TEntryPanel* entry,
                             QTableView* grid)
    : m_window(window), m_accounts(accounts), m_entry(entry), m_grid(grid) {}

bool TMainCommands::Entering() const { return m_window->EditMode() != TEditMode::Browse; }

// ---------------------------------------------------------------- Setup menu

void TMainCommands::ReloadAfterSetup() {
  // Rates, names and accounts may have changed. While a transaction is being
  // entered the register is locked and the entry under way is kept: Save or
  // Cancel reload the register when the entry ends.
  if (!Entering()) {
    m_window->LoadRegister();
  } else if (m_entry->EntryType() == TEntryType::Transfer) {
    m_accounts->RefreshTransferList(m_entry->cmbTransferTo);
  }
}

void TMainCommands::Currencies() {
  RunCurrencyList(m_window);
  ReloadAfterSetup();
}

void TMainCommands::Accounts() {
  // The account's name now: a renamed account stays selected, a deleted one leaves none.
  m_accounts->Fill(RunAccountSetup(m_window, m_accounts->SelectedName()));
  if (!Entering()) m_accounts->FillTransferList(m_entry->cmbTransferTo);
  ReloadAfterSetup();
}

void TMainCommands::Payees() {
  m_entry->btnPayee1Click();
  ReloadAfterSetup();
}

void TMainCommands::Categories() {
  m_entry->btnCategory1Click();
  ReloadAfterSetup();
}

// ---------------------------------------------------------------- Options menu

void TMainCommands::ProgramOptions() {
  if (RunProgramOptions(m_window, Entering())) {
    m_window->ReloadLists();
    m_window->LoadRegister();
  }
}

void TMainCommands::PasswordProtection() { RunPasswordProtection(m_window); }

// ---------------------------------------------------------------- Find and Import

void TMainCommands::Find() {
  TFind::Execute(
      m_grid, [this] { return Entering(); }, m_window);
}

void TMainCommands::Import() {
  QString account;
  const bool imported = TfrmImport::Execute(
      [this] { return Entering(); }, [this] { m_window->btnTodayClick(); }, m_window, &account);
  if (!imported) return;
  // New payees and categories belong in the entry panel's lists.
  m_window->ReloadLists();
  // The Account box and the register agree again, on the imported account
  // (a new entry is stored in the account the box shows).
  m_accounts->Select(account);
  m_window->cmbAccountsChange();
}

void TMainCommands::ImportBankStatement() {
  std::int32_t account = -1;
  QDate latest;
  const bool imported = TfrmStatementImport::Execute([this] { return Entering(); },
                                                     [&](std::int32_t a, const QDate& d) {
                                                       account = a;
                                                       latest = d;
                                                     },
                                                     m_window);
  if (!imported) return;
  m_window->ReloadLists();
  // The imported account's latest imported month.
  if (m_accounts->Select(NameById(NameTables::Accounts, account)))
    m_accounts->FillTransferList(m_entry->cmbTransferTo);
  if (latest.isValid())
    m_window->SetMonth(latest.month(), latest.year());
  else
    m_window->LoadRegister();
}
