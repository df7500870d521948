// TfrmMain: the register of one account and month: month panel, loading,
// running balances, column widths, the row selection and the lists.
#include "register/umain.h"
#include "register/uentrypanel.h"

#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "ui/ucombo.h"
#include "ui/uregistermodel.h"
#include "ui/utextwidth.h"
#include "store/udatamodule.h"
#include "store/ustore.h"
#include "store/uscopeguard.h"
#include "store/usettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QtMath>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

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

QDate TfrmMain::LastDayOfShownMonth() const {
  return FirstDayOfShownMonth().addMonths(1).addDays(-1);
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
  FillNameCombo(entry->cmbTransferTo, NameTables::Accounts);
  const int own = entry->cmbTransferTo->findText(cmbAccounts->currentText(), Qt::MatchFixedString);
  if (own >= 0 && !cmbAccounts->currentText().isEmpty()) {
    const QSignalBlocker block(entry->cmbTransferTo);
    entry->cmbTransferTo->removeItem(own);
    entry->cmbTransferTo->setCurrentIndex(-1);
  }
}

void TfrmMain::ReloadLists() {
  FillNameCombo(entry->cmbCategory, NameTables::Categories);
  FillNameCombo(entry->cmbPayee, NameTables::Payees);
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
  const QString chosen =
      entry->cmbTransferTo->currentIndex() >= 0 ? entry->cmbTransferTo->currentText() : QString();
  ApplyTransferList();
  if (chosen.isEmpty()) return;
  const QSignalBlocker block(entry->cmbTransferTo);
  entry->cmbTransferTo->setCurrentIndex(entry->cmbTransferTo->findText(chosen, Qt::MatchExactly));
}

std::int32_t TfrmMain::SelectedAccountId() const {
  const QString name = cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
  if (name.isEmpty()) return -1;
  return IdByName(NameTables::Accounts, name);
}

// ---------------------------------------------------------------- the grid

void TfrmMain::SetupRegisterGrid() {
  m_model->Setup();
  m_cursorRow = 0;
  FitRegisterColumns();
  m_registerStack->setCurrentWidget(lblNoTransactions);
}

void TfrmMain::LoadRegister() {
  {
    const QSignalBlocker block(entry->cmbTransferTo);
    entry->cmbTransferTo->setCurrentIndex(-1);
  }
  const QString account = cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
  std::int32_t accountId = -1;
  TMonthLoad load;
  try {
    // The rows are read and shown without handing events on, so nothing can
    // reach the grid meanwhile; it is not disabled and enabled again around it.
    // Busy cursor and loading flag for the length of the load, also when it fails.
    const tw::TFlagScope loading(m_loading);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const tw::TScopeExit cursor([] { QApplication::restoreOverrideCursor(); });
    ClearEntryPanel();
    // SetupRegisterGrid's work, without hiding a grid that is shown again at
    // once: the rows below replace the model's rows in one go.
    m_cursorRow = 0;
    m_model->SetDigits(DM().Digits());
    accountId = SelectedAccountId();
    // One query for the rows, the month totals for both balances.
    load = ::LoadRegister(*m_model, {accountId, account, std::nullopt, std::nullopt,
                                     FirstDayOfShownMonth(), LastDayOfShownMonth()});
    const bool any = m_model->Row(0).filled;
    tbEdit->setEnabled(any);
    tbDelete->setEnabled(any);
    QWidget* shown =
        any ? static_cast<QWidget*>(strGridTransactions) : static_cast<QWidget*>(lblNoTransactions);
    if (m_registerStack->currentWidget() != shown) m_registerStack->setCurrentWidget(shown);
  } catch (...) {
    // Nothing of another month stays in view; the error goes on to the handler.
    SetupRegisterGrid();
    strGridTransactions->setEnabled(m_mode == TEditMode::Browse);
    throw;
  }
  const QString symbol = AccountCurrencySymbol(account);
  lblAccountStatus->setText(symbol + QLatin1Char(' ') + load.current.Format(DM().Digits()));
  FitRegisterColumns();
  // The month's last row, or the row a save asked to keep current (which the
  // save would select right after: one selection instead of two).
  const int kept = m_keepCurrent >= 0 ? m_model->RowOf(m_keepCurrent) : -1;
  MoveGridCursor(kept >= 0 ? kept : m_model->rowCount() - 1);
  strGridTransactions->setEnabled(m_mode == TEditMode::Browse);
  if (m_mode != TEditMode::New) {
    SelectCurrentRow();
    // The row selection has usually just shown it.
    TTransaction t;
    if (m_currentTransaction >= 0 &&
        entry->txtTrnNumber->text() != QString::number(m_currentTransaction) &&
        FetchTransaction(m_currentTransaction, t))
      entry->ShowTransactionInPanel(t);
  }
  entry->lblAmount->setText(QStringLiteral("&Amount ") + symbol);
  // The grid has just been shown: its size is known once the layout has run.
  ScrollToCursorLater();
}

void TfrmMain::ScrollToCursorLater() {
  if (m_scrollPending) return;
  m_scrollPending = true;
  QTimer::singleShot(0, this, [this] {
    m_scrollPending = false;
    if (m_cursorRow >= 0 && m_cursorRow < m_model->rowCount())
      strGridTransactions->scrollTo(m_model->index(m_cursorRow, 0));
  });
}

void TfrmMain::ShowBalanceLabel(std::int32_t accountId) {
  const QString account = cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
  lblAccountStatus->setText(AccountCurrencySymbol(account) + QLatin1Char(' ') +
                            CurrentBalance(accountId).Format(DM().Digits()));
}

void TfrmMain::AddRegisterRow(const TTransaction& t) {
  m_model->AddRow(t);
  if (m_loading) return;
  // A single row added after a save: balances and the label follow at once.
  FitRegisterColumns();
  m_registerStack->setCurrentWidget(strGridTransactions);
  const std::int32_t accountId = SelectedAccountId();
  FillRunningBalances(PreviousBalance(accountId, FirstDayOfShownMonth().addDays(-1)));
  ShowBalanceLabel(accountId);
}

void TfrmMain::UpdateRegisterRow(const TTransaction& t) {
  if (m_model->UpdateRow(t)) {
    FitRegisterColumns();
    m_registerStack->setCurrentWidget(strGridTransactions);
  }
  const std::int32_t accountId = SelectedAccountId();
  FillRunningBalances(PreviousBalance(accountId, FirstDayOfShownMonth().addDays(-1)));
  ShowBalanceLabel(accountId);
}

void TfrmMain::RemoveRegisterRow(std::int32_t id) {
  const int row = m_model->RowOf(id);
  if (row < 0) return;
  // The grid's cursor may move onto another row; that is not a selection by
  // the user, so the current transaction keeps the removed id.
  {
    const tw::TFlagScope moving(m_movingCursor);
    m_model->RemoveRow(id);
  }
  const QModelIndex cursor = strGridTransactions->currentIndex();
  m_cursorRow = cursor.isValid() ? cursor.row() : std::min(m_cursorRow, m_model->rowCount() - 1);
}

Money TfrmMain::FillRunningBalances(Money opening) { return m_model->FillRunningBalances(opening); }

void TfrmMain::FitRegisterColumns() {
  if (!m_model || !strGridTransactions || !m_registerStack) return;
  QTableView* g = strGridTransactions;
  const int rows = m_model->rowCount();
  if (!m_widestValid) {
    if (!m_textWidth || m_measuredFont != g->font()) {
      m_measuredFont = g->font();
      const auto measure = std::make_shared<TTextWidth>(m_measuredFont);
      m_tabularDigits = measure->TabularDigits();
      m_textWidth = [measure](const QString& text) { return (*measure)(text); };
    }
    const auto& width = m_textWidth;
    for (int c = 0; c < TRegisterModel::ColumnCount; ++c) {
      int w = width(TRegisterModel::Headers().at(c));
      if (m_tabularDigits) {
        // Only the texts that can be the widest are formatted and measured.
        for (const int r : m_model->WidestCandidateRows(c))
          w = std::max(w, width(m_model->CellText(r, c)));
      } else {
        for (int r = 0; r < rows; ++r) w = std::max(w, width(m_model->CellText(r, c)));
      }
      m_widest[c] = w;
    }
    m_widestValid = true;
  }
  std::array<int, TRegisterModel::ColumnCount> current{};
  for (int c = 0; c < TRegisterModel::ColumnCount; ++c) current[c] = g->columnWidth(c);
  // The grid's width less a vertical scroll bar when the rows need one.
  QWidget* host = centralWidget();
  int width = host ? host->width() : g->width();
  const int rowsHeight =
      rows * g->verticalHeader()->defaultSectionSize() + g->horizontalHeader()->height();
  const int hostHeight = m_registerStack->geometry().height();
  if (hostHeight > 0 && rowsHeight > hostHeight)
    width -= g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
  width -= 2 * g->frameWidth() + 1;
  const auto widths = FitColumnWidths(m_widest, current, width);
  for (int c = 0; c < TRegisterModel::ColumnCount; ++c) g->setColumnWidth(c, widths[c]);
}

void TfrmMain::MoveGridCursor(int row) {
  if (row < 0 || row == m_cursorRow) return;
  m_cursorRow = row;
  {
    // The view's cursor follows quietly: telling the view now would lay the
    // whole grid out at once; it is repainted below and scrolled to the row
    // before the next paint, when its layout runs anyway.
    const tw::TFlagScope moving(m_movingCursor);
    QItemSelectionModel* selection = strGridTransactions->selectionModel();
    const QSignalBlocker block(selection);
    selection->setCurrentIndex(m_model->index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  ScrollToCursorLater();
  strGridTransactionsSelectCell(0, row);
}

void TfrmMain::SelectCurrentRow() {
  const int row = m_model->RowOf(m_currentTransaction);
  if (row >= 0) MoveGridCursor(row);
}

void TfrmMain::strGridTransactionsSelectCell(int column, int row) {
  if (m_mode != TEditMode::New && row >= 0 && row < m_model->rowCount() &&
      m_model->Row(row).filled && !m_loading) {
    m_currentTransaction = m_model->Row(row).t.TransactionID;
    m_model->SetCurrentTransaction(m_currentTransaction);
    TTransaction t;
    if (FetchTransaction(m_currentTransaction, t)) entry->ShowTransactionInPanel(t);
  }
  strGridTransactions->viewport()->update();
  SetEditMode(m_mode);
}
