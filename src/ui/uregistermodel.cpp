/*
 * Holds the register's transactions as rows and answers a view's questions about them in data().
 * Rows enter through AddRow or SetRows with a zero balance; FillRunningBalances then walks them
 * from top to bottom, so it has to run again once rows or amounts change. m_rows is never left
 * empty: with no transactions it holds one unfilled row, and m_firstRow tells AddRow to reuse it.
 * CellText supplies the texts for display and search and most of those for speech. FitColumnWidths
 * stands apart and works on pixel widths alone.
 */
#include "ui/uregistermodel.h"
#include "ui/ucontrast.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

// Listed in the order of the Column enum, since headerData picks by section number; a new column
// needs an entry here and in SpokenHeaders.
const QStringList& TRegisterModel::Headers() {
  static const QStringList headers = {QStringLiteral("Number"),     QStringLiteral("Date"),
                                      QStringLiteral("Payee"),      QStringLiteral("Category"),
                                      QStringLiteral("Note"),       QStringLiteral("C"),
                                      QStringLiteral("T"),          QStringLiteral("Pay - "),
                                      QStringLiteral("Receive + "), QStringLiteral("Balance ")};
  return headers;
}

Qt::Alignment TRegisterModel::ColumnAlignment(int column) {
  switch (column) {
    case colStatus:
    case colTransfer:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case colPay:
    case colReceive:
    case colBalance:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

TRegisterModel::TRegisterModel(QObject* parent) : QAbstractTableModel(parent) { Setup(); }

TRegisterRow TRegisterModel::MakeRow(const TTransaction& t) {
  TRegisterRow r;
  r.filled = true;
  r.t = t;
  // Zero makes the balance cell show a masked zero instead of a blank until FillRunningBalances
  // runs.
  r.balanceState = TRegisterRow::BalanceState::Zero;
  return r;
}

void TRegisterModel::Setup() {
  beginResetModel();
  // The blank row keeps the default balance state None, so its balance cell is blank too.
  m_rows.assign(1, TRegisterRow{});
  m_firstRow = true;
  endResetModel();
}

void TRegisterModel::AddRow(const TTransaction& t) {
  // The blank row is overwritten in place, so the view gets a data change, not an insertion, and
  // the row count stays 1.
  if (m_firstRow) {
    m_firstRow = false;
    m_rows[0] = MakeRow(t);
    EmitRowChanged(0);
    return;
  }
  const int at = static_cast<int>(m_rows.size());
  beginInsertRows(QModelIndex(), at, at);
  m_rows.push_back(MakeRow(t));
  endInsertRows();
}

void TRegisterModel::SetRows(std::vector<TTransaction> rows) {
  beginResetModel();
  m_rows.clear();
  m_rows.reserve(rows.size() > 0 ? rows.size() : 1);
  for (TTransaction& t : rows) m_rows.push_back(MakeRow(std::move(t)));
  m_firstRow = m_rows.empty();
  if (m_firstRow) m_rows.emplace_back();
  endResetModel();
}

bool TRegisterModel::UpdateRow(const TTransaction& t) {
  bool found = false;
  // The loop goes on after a match because nothing in this model keeps an ID unique across rows.
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (!m_rows[i].filled || m_rows[i].t.TransactionID != t.TransactionID) continue;
    const TRegisterRow old = m_rows[i];
    m_rows[i] = MakeRow(t);
    // The balance stays as it was until the caller fills balances again.
    m_rows[i].balanceState = old.balanceState;
    m_rows[i].balance = old.balance;
    EmitRowChanged(static_cast<int>(i));
    found = true;
  }
  return found;
}

bool TRegisterModel::RemoveRow(std::int32_t id) {
  const int row = RowOf(id);
  if (row < 0) return false;
  if (m_rows.size() == 1) {
    // The grid keeps its one row; it becomes the empty row again.
    m_rows[0] = TRegisterRow{};
    m_firstRow = true;
    EmitRowChanged(0);
    return true;
  }
  // Views must hear of the removal before the row goes, with first and last both naming it. The
  // balances below it stay as they were until they are filled again.
  beginRemoveRows(QModelIndex(), row, row);
  m_rows.erase(m_rows.begin() + row);
  endRemoveRows();
  return true;
}

Money TRegisterModel::FillRunningBalances(Money opening) {
  Money balance = opening;
  for (TRegisterRow& r : m_rows) {
    // An opening of 100.00 with amounts -30.00 and 50.00 gives balances 70.00 and 120.00; an
    // unfilled row repeats the balance before it.
    if (r.filled) balance += r.t.Amount;
    r.balance = balance;
    r.balanceState = TRegisterRow::BalanceState::Filled;
  }
  if (!m_rows.empty())
    Q_EMIT dataChanged(index(0, colBalance),
                       index(static_cast<int>(m_rows.size()) - 1, colBalance));
  return balance;
}

int TRegisterModel::KeepRowsContaining(int column, const QString& text) {
  // Matches are collected before the reset because CellText reads m_rows by index, so the rows
  // must stay put while the search runs.
  std::vector<TRegisterRow> kept;
  if (!text.isEmpty()) {
    for (int r = 0; r < rowCount(); ++r)
      if (m_rows[static_cast<size_t>(r)].filled &&
          CellText(r, column).contains(text, Qt::CaseSensitive))
        kept.push_back(m_rows[static_cast<size_t>(r)]);
  }
  const int count = static_cast<int>(kept.size());
  beginResetModel();
  m_rows = std::move(kept);
  m_firstRow = m_rows.empty();
  if (m_firstRow) m_rows.emplace_back();
  endResetModel();
  return count;
}

TMonthLoad LoadRegister(TRegisterModel& model, const TRegisterFilter& filter) {
  TMonthLoad load = LoadRegisterMonth(filter);
  // This has to come before the balances are filled: it replaces every row and puts its balance
  // back to zero.
  model.SetRows(std::move(load.rows));
  load.rows.clear();
  model.FillRunningBalances(load.opening);
  return load;
}

const QStringList& TRegisterModel::SpokenHeaders() {
  static const QStringList headers = {QStringLiteral("Number"),   QStringLiteral("Date"),
                                      QStringLiteral("Payee"),    QStringLiteral("Category"),
                                      QStringLiteral("Note"),     QStringLiteral("Status"),
                                      QStringLiteral("Transfer"), QStringLiteral("Pay"),
                                      QStringLiteral("Receive"),  QStringLiteral("Balance")};
  return headers;
}

QString TRegisterModel::SpokenCell(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column >= ColumnCount)
    return QString();
  const TRegisterRow& r = m_rows[static_cast<size_t>(row)];
  QString value = CellText(row, column);
  // The marks are single letters on screen; a listener hears the words.
  if (column == colStatus && r.filled) value = r.t.Status.trimmed();
  if (column == colTransfer && r.filled)
    value = r.t.IsTransfer() ? QStringLiteral("yes") : QStringLiteral("no");
  // Catches blank cells, such as Receive on a payment, which is then spoken as "Receive: none".
  if (value.trimmed().isEmpty()) value = QStringLiteral("none");
  return SpokenHeaders().at(column) + QStringLiteral(": ") + value;
}

QString TRegisterModel::SpokenRow(int row) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return QString();
  const TRegisterRow& r = m_rows[static_cast<size_t>(row)];
  if (!r.filled) return QStringLiteral("No transaction");
  const QString payee =
      r.t.PayeeName.trimmed().isEmpty() ? QStringLiteral("no payee") : r.t.PayeeName;
  // Zero counts as a pay, matching the column CellText fills for it.
  const QString amount = r.t.Amount.Ticks() <= 0
                             ? QStringLiteral("pay ") + CellText(row, colPay)
                             : QStringLiteral("receive ") + CellText(row, colReceive);
  // The four values go in through one arg() call, so a payee containing text like %1 isn't taken
  // for a placeholder.
  return QStringLiteral("%1, %2, %3, balance %4")
      .arg(CellText(row, colDate), payee, amount, CellText(row, colBalance));
}

int TRegisterModel::RowOf(std::int32_t id) const {
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].filled && m_rows[i].t.TransactionID == id) return static_cast<int>(i);
  return -1;
}

int TRegisterModel::TransactionCount() const {
  int n = 0;
  for (const TRegisterRow& r : m_rows) n += r.filled ? 1 : 0;
  return n;
}

QString TRegisterModel::CellText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return QString();
  const TRegisterRow& r = m_rows[static_cast<size_t>(row)];
  // The balance is handled before the filled test because an unfilled row can have one after
  // FillRunningBalances.
  if (column == colBalance) {
    switch (r.balanceState) {
      case TRegisterRow::BalanceState::None:
        return QString();
      case TRegisterRow::BalanceState::Zero:
        return Money().FormatMask(m_digits);
      case TRegisterRow::BalanceState::Filled:
        return r.balance.Format(m_digits);
    }
  }
  if (!r.filled) return QString();
  const TTransaction& t = r.t;
  switch (column) {
    case colNumber:
      return QString::number(t.TransactionID);
    case colDate:
      return t.TransactionDate.toString(QStringLiteral("dd/MM/yyyy"));
    case colPayee:
      return t.PayeeName;
    case colCategory:
      return t.CategoryDescription;
    case colNote:
      return t.strNote;
    case colStatus:
      return t.Status.left(1);
    case colTransfer:
      return t.InternalDescription.left(1);
    case colPay:
      // An amount lands in just one of the two columns: -12.50 shows as 12.50 under Pay, 12.50
      // shows under Receive, and 0 shows under Pay.
      return t.Amount.Ticks() <= 0 ? t.Amount.Abs().Format(m_digits) : QString();
    case colReceive:
      return t.Amount.Ticks() > 0 ? t.Amount.Format(m_digits) : QString();
    default:
      return QString();
  }
}

std::vector<int> TRegisterModel::WidestCandidateRows(int column) const {
  std::vector<int> rows;
  const int count = static_cast<int>(m_rows.size());
  // The row holding the largest value of `key` among those `take` accepts.
  const auto largest = [&](auto take, auto key) {
    int best = -1;
    for (int r = 0; r < count; ++r) {
      const TRegisterRow& row = m_rows[static_cast<size_t>(r)];
      if (!take(row)) continue;
      // A tie keeps the earlier row. When no row qualifies nothing is added, so the result can be
      // empty.
      if (best < 0 || key(row) > key(m_rows[static_cast<size_t>(best)])) best = r;
    }
    if (best >= 0) rows.push_back(best);
  };
  const auto filled = [](const TRegisterRow& r) { return r.filled; };
  switch (column) {
    case colNumber:
      largest(filled, [](const TRegisterRow& r) { return r.t.TransactionID; });
      break;
    case colDate:  // always "dd/mm/yyyy"
      // A constant key makes all rows equal, so the first filled row is taken.
      largest(filled, [](const TRegisterRow&) { return 0; });
      break;
    case colPay:
      // Pay amounts are zero or negative, so negating them lets the largest payment win: -500.00
      // beats -20.00.
      largest([](const TRegisterRow& r) { return r.filled && r.t.Amount.Ticks() <= 0; },
              [](const TRegisterRow& r) { return -r.t.Amount.Ticks(); });
      break;
    case colReceive:
      largest([](const TRegisterRow& r) { return r.filled && r.t.Amount.Ticks() > 0; },
              [](const TRegisterRow& r) { return r.t.Amount.Ticks(); });
      break;
    case colBalance: {
      using S = TRegisterRow::BalanceState;
      // Each sign sends its own candidate, since the sign takes room too: -900.00 can be wider
      // than 950.00.
      largest(
          [](const TRegisterRow& r) {
            return r.balanceState == S::Filled && r.balance.Ticks() >= 0;
          },
          [](const TRegisterRow& r) { return r.balance.Ticks(); });
      largest(
          [](const TRegisterRow& r) {
            return r.balanceState == S::Filled && r.balance.Ticks() < 0;
          },
          [](const TRegisterRow& r) { return -r.balance.Ticks(); });
      // These cells are formatted by FormatMask rather than Format, so one of them joins as a
      // candidate of its own.
      largest([](const TRegisterRow& r) { return r.balanceState == S::Zero; },
              [](const TRegisterRow&) { return 0; });
      break;
    }
    default:
      // There is no number to compare in these columns, so every row has to be measured.
      rows.resize(static_cast<size_t>(count));
      for (int r = 0; r < count; ++r) rows[static_cast<size_t>(r)] = r;
      break;
  }
  return rows;
}

void TRegisterModel::SetDigits(int digits) {
  if (digits == m_digits) return;
  m_digits = digits;
  // Pay, Receive and Balance are neighbours, so one rectangle covers the three columns formatted
  // with m_digits.
  if (!m_rows.empty())
    Q_EMIT dataChanged(index(0, colPay), index(static_cast<int>(m_rows.size()) - 1, colBalance));
}

void TRegisterModel::SetCurrentTransaction(std::int32_t id) {
  if (id == m_current) return;
  // The old row is looked up before m_current changes, then both rows repaint. An ID found in no
  // row is still kept, and takes the highlight if such a row is added later.
  const int oldRow = RowOf(m_current);
  m_current = id;
  if (oldRow >= 0) EmitRowChanged(oldRow);
  const int newRow = RowOf(id);
  if (newRow >= 0) EmitRowChanged(newRow);
}

void TRegisterModel::EmitRowChanged(int row) {
  Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int TRegisterModel::rowCount(const QModelIndex& parent) const {
  // A table has no children, so a valid parent has to report 0; otherwise a view could treat cells
  // as branches.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TRegisterModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRegisterModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return QVariant();
  const TRegisterRow& r = m_rows[static_cast<size_t>(index.row())];
  // An m_current of -1 means no current transaction, and the filled test keeps the blank row from
  // matching by its default ID.
  const bool current = r.filled && m_current >= 0 && r.t.TransactionID == m_current;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:  // the full text of the cell under the mouse
      return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ColumnAlignment(index.column()));
    case Qt::BackgroundRole:
      if (current) return QBrush(QGuiApplication::palette().color(QPalette::Highlight));
      // Rows count from 1 below the header: the first data row is odd.
      return QBrush(index.row() % 2 == 0 ? OddRowColour() : EvenRowColour());
    case Qt::ForegroundRole: {
      // White on the highlight and black on the row colours, each only as far
      // as it stays readable on its background (a dark palette's highlight).
      const QColor bg = current ? QGuiApplication::palette().color(QPalette::Highlight)
                                : (index.row() % 2 == 0 ? OddRowColour() : EvenRowColour());
      return QBrush(tw::ui::ReadableOn(bg, current ? QColor(Qt::white) : QColor(Qt::black)));
    }
    case Qt::AccessibleTextRole:
      return SpokenCell(index.row(), index.column());
    case Qt::AccessibleDescriptionRole:
      return SpokenRow(index.row());
    case TransactionIdRole:
      return r.filled ? r.t.TransactionID : -1;
    case AmountTicksRole:
      // An invalid QVariant tells a row without a transaction apart from an amount of 0.
      return r.filled ? QVariant(static_cast<qint64>(r.t.Amount.Ticks())) : QVariant();
    case BalanceTicksRole:
      // The Zero state is a placeholder, so it gives no number here although the cell shows one.
      return r.balanceState == TRegisterRow::BalanceState::Filled
                 ? QVariant(static_cast<qint64>(r.balance.Ticks()))
                 : QVariant();
    default:
      return QVariant();
  }
}

QVariant TRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return QVariant();
  if (role == Qt::DisplayRole) return Headers().at(section);
  if (role == Qt::AccessibleTextRole) return SpokenHeaders().at(section);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return QVariant();
}

Qt::ItemFlags TRegisterModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::array<int, TRegisterModel::ColumnCount> FitColumnWidths(
    const std::array<int, TRegisterModel::ColumnCount>& widest,
    std::array<int, TRegisterModel::ColumnCount> w, int gridWidth) {
  using M = TRegisterModel;
  int total = 0;
  for (int c = 0; c < M::ColumnCount; ++c) {
    // A widest text of 4 pixels gives 10 + 20 = 30. The caps below run on every pass, so they also
    // act on columns that still hold the width passed in.
    w[c] = std::max(widest[c], 10) + 20;
    if (w[M::colPayee] > 100) w[M::colPayee] = 100;
    if (w[M::colCategory] > 100) w[M::colCategory] = 100;
    // Together the two tests raise the narrower column to the wider one: 60 and 80 become 80 and
    // 80.
    if (w[M::colReceive] < w[M::colPay]) w[M::colReceive] = w[M::colPay];
    if (w[M::colPay] < w[M::colReceive]) w[M::colPay] = w[M::colReceive];
    if (w[M::colNote] > 200) w[M::colNote] = 200;
    total += w[c];
  }
  const int spare = gridWidth - total;
  if (spare > 0) {
    // The nearest whole number; a half goes to the even neighbour.
    int half = spare / 2;
    // A spare of 7 halves to 3.5 and becomes 4; a spare of 5 halves to 2.5 and stays 2.
    if (spare % 2 != 0 && half % 2 != 0) ++half;
    // With 101 spare, half is 50 and each column gains 35. This comes after the caps, so Payee and
    // Category can end up wider than 100.
    w[M::colPayee] += half - 15;
    w[M::colCategory] += half - 15;
  }
  return w;
}
