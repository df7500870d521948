// TfrmMain: the register of one account and month (the month is
// TMonthPanel's, the account TAccountPanel's): loading (the grid's work is
// TRegisterGrid's), the balances, the row selection and the lists.
#include "register/umain.h"

#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "register/uaccountpanel.h"
#include "register/uentrypanel.h"
#include "register/umainmenus.h"
#include "register/umonthpanel.h"
#include "register/uregistergrid.h"
#include "store/udatamodule.h"
#include "store/uscopeguard.h"
#include "store/usettings.h"
#include "ui/ucombo.h"
#include "ui/uregistermodel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>

// ---------------------------------------------------------------- month panel

int TfrmMain::ShownMonth() const { return m_month->Month(); }
QString TfrmMain::ShownYear() const { return m_month->Year(); }
void TfrmMain::SetMonth(int month, int year) { m_month->Set(month, year); }
void TfrmMain::btnMonthsClick() { m_month->PopupClick(); }
void TfrmMain::PopulateMonth(QAction* item) { m_month->Pick(item); }
void TfrmMain::btnLessDateClick() { m_month->Step(false); }
void TfrmMain::btnMoreDateClick() { m_month->Step(true); }
void TfrmMain::btnTodayClick() { m_month->Today(); }
void TfrmMain::edtYearsChange() { m_month->YearChange(); }

void TfrmMain::cmbAccountsChange() {
  LoadRegister();
  m_accounts->FillTransferList(m_entry->cmbTransferTo);
}

// ---------------------------------------------------------------- lists

void TfrmMain::ReloadLists() {
  FillNameCombo(m_entry->cmbCategory, NameTables::Categories);
  FillNameCombo(m_entry->cmbPayee, NameTables::Payees);
  m_accounts->Fill(QString());
  WaitWithMessages(10);
  const QString id = ReadSetting(SettingColumn::DefaultAccountId);
  if (IsNumber(id) && id.toDouble() >= 0)
    m_accounts->Select(NameById(NameTables::Accounts, static_cast<std::int64_t>(id.toDouble())),
                       true);
}

// ---------------------------------------------------------------- the grid

TRegisterModel* TfrmMain::RegisterModel() const { return m_grid->Model(); }

void TfrmMain::LoadRegister() {
  {
    const QSignalBlocker block(m_entry->cmbTransferTo);
    m_entry->cmbTransferTo->setCurrentIndex(-1);
  }
  const QString account = m_accounts->SelectedName();
  TMonthLoad load;
  try {
    // The rows are read and shown without handing events on, so nothing can
    // reach the grid meanwhile; it is not disabled and enabled again around it.
    const tw::TFlagScope loading(m_loading);
    ClearEntryPanel();
    // One query for the rows, the month totals for both balances.
    const QDate first = m_month->FirstDay();
    load = m_grid->Load({m_accounts->SelectedId(), account, std::nullopt, std::nullopt, first,
                         first.addMonths(1).addDays(-1)},
                        DM().Digits());
    m_menus->SetRowCommands(m_grid->Shown());
  } catch (...) {
    m_grid->View()->setEnabled(m_mode == TEditMode::Browse);
    throw;
  }
  const QString symbol = AccountCurrencySymbol(account);
  m_accounts->ShowBalance(symbol, load.current);
  m_grid->FitColumns();
  // The month's last row, or the row a save asked to keep current (which the
  // save would select right after: one selection instead of two).
  const TRegisterModel* model = RegisterModel();
  const int kept = m_keepCurrent >= 0 ? model->RowOf(m_keepCurrent) : -1;
  m_grid->MoveCursor(kept >= 0 ? kept : model->rowCount() - 1);
  m_grid->View()->setEnabled(m_mode == TEditMode::Browse);
  if (m_mode != TEditMode::New) {
    SelectCurrentRow();
    // The row selection has usually just shown it.
    TTransaction t;
    if (m_currentTransaction >= 0 &&
        m_entry->txtTrnNumber->text() != QString::number(m_currentTransaction) &&
        FetchTransaction(m_currentTransaction, t))
      m_entry->ShowTransactionInPanel(t);
  }
  m_entry->lblAmount->setText(QStringLiteral("&Amount ") + symbol);
  // The grid has just been shown: its size is known once the layout has run.
  m_grid->ScrollToCursorLater();
}

void TfrmMain::ShowBalances() {
  const std::int32_t accountId = m_accounts->SelectedId();
  RegisterModel()->FillRunningBalances(PreviousBalance(accountId, m_month->FirstDay().addDays(-1)));
  m_accounts->ShowBalance(AccountCurrencySymbol(m_accounts->SelectedName()),
                          CurrentBalance(accountId));
}

void TfrmMain::SelectCurrentRow() {
  const int row = RegisterModel()->RowOf(m_currentTransaction);
  if (row >= 0) m_grid->MoveCursor(row);
}

void TfrmMain::strGridTransactionsSelectCell(int column, int row) {
  TRegisterModel* model = RegisterModel();
  if (m_mode != TEditMode::New && row >= 0 && row < model->rowCount() && model->Row(row).filled &&
      !m_loading) {
    m_currentTransaction = model->Row(row).t.TransactionID;
    model->SetCurrentTransaction(m_currentTransaction);
    TTransaction t;
    if (FetchTransaction(m_currentTransaction, t)) m_entry->ShowTransactionInPanel(t);
  }
  m_grid->View()->viewport()->update();
  SetEditMode(m_mode);
}
