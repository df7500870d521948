// TfrmMain: the register of one account and month: the month panel, loading
// (the grid's work is TRegisterGrid's), the balances, the row selection and
// the lists.
#include "register/umain.h"
#include "register/uentrypanel.h"
#include "register/uregistergrid.h"

#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "ui/ucombo.h"
#include "ui/uregistermodel.h"
#include "store/udatamodule.h"
#include "store/ustore.h"
#include "store/uscopeguard.h"
#include "store/usettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace {

QString EnglishMonthName(int month) { return QLocale(QLocale::English).standaloneMonthName(month); }

}  // namespace

// ---------------------------------------------------------------- month panel

int TfrmMain::ShownMonth() const { return btnMonths->property("tag").toInt(); }

QString TfrmMain::ShownYear() const {
  return edtYears->currentIndex() >= 0 ? edtYears->currentText() : QString();
}

QDate TfrmMain::FirstDayOfShownMonth() const {
  const QString text =
      QStringLiteral("01/%1/%2").arg(ShownMonth(), 2, 10, QLatin1Char('0')).arg(ShownYear());
  const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
  if (!d.isValid())
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
  return d;
}

void TfrmMain::FillYears() {
  const QSignalBlocker block(edtYears);
  edtYears->clear();
  QStringList years;
  years.reserve(551);
  for (int y = 1950; y <= 2500; ++y) years << QString::number(y);
  edtYears->addItems(years);
  edtYears->setCurrentIndex(-1);
}

void TfrmMain::ShowMonthWithoutLoading(int month, int year) {
  btnMonths->setText(EnglishMonthName(month));
  btnMonths->setProperty("tag", month);
  const QSignalBlocker block(edtYears);
  edtYears->setCurrentIndex(edtYears->findText(QString::number(year), Qt::MatchExactly));
}

void TfrmMain::SetMonth(int month, int year) {
  ShowMonthWithoutLoading(month, year);
  LoadRegister();
}

void TfrmMain::StepMonth(bool forward) {
  const QString year = ShownYear();
  int month = ShownMonth();
  int y = year.toInt();
  if (forward) {
    if (year == QLatin1String("2500")) return;
    if (month == 12) {
      month = 1;
      ++y;
    } else {
      ++month;
    }
  } else {
    if (year == QLatin1String("1950")) return;
    if (month == 1) {
      month = 12;
      --y;
    } else {
      --month;
    }
  }
  SetMonth(month, y);
}

void TfrmMain::btnMonthsClick() {
  PopupMonths->popup(btnMonths->mapToGlobal(QPoint(0, btnMonths->height())));
}

void TfrmMain::PopulateMonth(QAction* item) {
  if (!item || item->text().isEmpty()) return;
  btnMonths->setText(item->text());
  btnMonths->setProperty("tag", item->data().toInt());
  LoadRegister();
}

void TfrmMain::btnLessDateClick() { StepMonth(false); }
void TfrmMain::btnMoreDateClick() { StepMonth(true); }

void TfrmMain::btnTodayClick() {
  const QDate today = QDate::currentDate();
  SetMonth(today.month(), today.year());
}

void TfrmMain::edtYearsChange() { LoadRegister(); }

void TfrmMain::cmbAccountsChange() {
  LoadRegister();
  ApplyTransferList();
}

// ---------------------------------------------------------------- lists

void TfrmMain::ApplyTransferList() {
  FillNameCombo(m_entry->cmbTransferTo, NameTables::Accounts);
  const int own =
      m_entry->cmbTransferTo->findText(cmbAccounts->currentText(), Qt::MatchFixedString);
  if (own >= 0 && !cmbAccounts->currentText().isEmpty()) {
    const QSignalBlocker block(m_entry->cmbTransferTo);
    m_entry->cmbTransferTo->removeItem(own);
    m_entry->cmbTransferTo->setCurrentIndex(-1);
  }
}

void TfrmMain::ReloadLists() {
  FillNameCombo(m_entry->cmbCategory, NameTables::Categories);
  FillNameCombo(m_entry->cmbPayee, NameTables::Payees);
  FillAccountList(QString());
  WaitWithMessages(10);
  const QString id = ReadSetting(SettingColumn::DefaultAccountId);
  if (IsNumber(id) && id.toDouble() >= 0) {
    const QString name = NameById(NameTables::Accounts, static_cast<std::int64_t>(id.toDouble()));
    const QSignalBlocker block(cmbAccounts);
    cmbAccounts->setCurrentIndex(
        name.isEmpty() ? -1 : cmbAccounts->findText(name, Qt::MatchFixedString));
  }
}

void TfrmMain::FillAccountList(const QString& name) {
  // The account list is kept in alphabetical order.
  const QSignalBlocker block(cmbAccounts);
  QStringList names = ItemNames(NameTables::Accounts);
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  cmbAccounts->clear();
  cmbAccounts->addItems(names);
  cmbAccounts->setCurrentIndex(name.isEmpty() ? -1 : cmbAccounts->findText(name, Qt::MatchExactly));
}

void TfrmMain::RefreshTransferList() {
  const QString chosen = m_entry->cmbTransferTo->currentIndex() >= 0
                             ? m_entry->cmbTransferTo->currentText()
                             : QString();
  ApplyTransferList();
  if (chosen.isEmpty()) return;
  const QSignalBlocker block(m_entry->cmbTransferTo);
  m_entry->cmbTransferTo->setCurrentIndex(
      m_entry->cmbTransferTo->findText(chosen, Qt::MatchExactly));
}

QString TfrmMain::SelectedAccountName() const {
  return cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
}

std::int32_t TfrmMain::SelectedAccountId() const {
  const QString name = SelectedAccountName();
  if (name.isEmpty()) return -1;
  return IdByName(NameTables::Accounts, name);
}

// ---------------------------------------------------------------- the grid

TRegisterModel* TfrmMain::RegisterModel() const { return m_grid->Model(); }

void TfrmMain::LoadRegister() {
  {
    const QSignalBlocker block(m_entry->cmbTransferTo);
    m_entry->cmbTransferTo->setCurrentIndex(-1);
  }
  const QString account = SelectedAccountName();
  TMonthLoad load;
  try {
    // The rows are read and shown without handing events on, so nothing can
    // reach the grid meanwhile; it is not disabled and enabled again around it.
    const tw::TFlagScope loading(m_loading);
    ClearEntryPanel();
    // One query for the rows, the month totals for both balances.
    const QDate first = FirstDayOfShownMonth();
    load = m_grid->Load({SelectedAccountId(), account, std::nullopt, std::nullopt, first,
                         first.addMonths(1).addDays(-1)},
                        DM().Digits());
    const bool any = m_grid->Shown();
    tbEdit->setEnabled(any);
    tbDelete->setEnabled(any);
  } catch (...) {
    m_grid->View()->setEnabled(m_mode == TEditMode::Browse);
    throw;
  }
  const QString symbol = AccountCurrencySymbol(account);
  lblAccountStatus->setText(symbol + QLatin1Char(' ') + load.current.Format(DM().Digits()));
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

void TfrmMain::ShowBalanceLabel(std::int32_t accountId) {
  lblAccountStatus->setText(AccountCurrencySymbol(SelectedAccountName()) + QLatin1Char(' ') +
                            CurrentBalance(accountId).Format(DM().Digits()));
}

void TfrmMain::ShowBalances() {
  const std::int32_t accountId = SelectedAccountId();
  RegisterModel()->FillRunningBalances(
      PreviousBalance(accountId, FirstDayOfShownMonth().addDays(-1)));
  ShowBalanceLabel(accountId);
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
