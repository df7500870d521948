#pragma once
// The register grid's model: typed rows (a transaction and its running
// balance) behind the ten register columns. Texts, alignment and row colours
// come from data(); balances are computed from the amounts, never from texts.
// The report centre, the exports and the printable listing read the same model.
#include "engine/uregisterquery.h"
#include "engine/utransaction.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

struct TRegisterRow {
  // False for the grid's one empty row (a register always has at least one row).
  bool filled = false;
  TTransaction t;
  // What column 9 shows: nothing, zero in the mask form (a row just added) or
  // the running balance.
  enum class BalanceState { None, Zero, Filled } balanceState = BalanceState::None;
  Money balance;
};

class TRegisterModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column {
    colNumber = 0,
    colDate,
    colPayee,
    colCategory,
    colNote,
    colStatus,
    colTransfer,
    colPay,
    colReceive,
    colBalance,
    ColumnCount
  };
  enum Role {
    TransactionIdRole = Qt::UserRole + 1,  // int, -1 for the empty row
    AmountTicksRole,                       // qint64, the stored amount
    BalanceTicksRole                       // qint64, the running balance
  };

  // The ten headers, trailing blanks included.
  static const QStringList& Headers();
  static Qt::Alignment ColumnAlignment(int column);
  static QColor OddRowColour() { return QColor(255, 251, 240); }   // cream
  static QColor EvenRowColour() { return QColor(192, 220, 192); }  // money green

  explicit TRegisterModel(QObject* parent = nullptr);

  // --- The grid operations --------------------------------------------
  // Ten columns, the header and one empty row; the next added row reuses it.
  void Setup();
  // Appends a transaction (the first after Setup fills the empty row). The
  // balance cell shows zero in the mask form until balances are filled.
  void AddRow(const TTransaction& t);
  // Setup followed by AddRow of each, as one model reset.
  void SetRows(std::vector<TTransaction> rows);
  // Rewrites every row holding t.TransactionID; false when none does.
  bool UpdateRow(const TTransaction& t);
  // Removes the first row holding `id`; false when none does.
  bool RemoveRow(std::int32_t id);
  // Writes opening + amounts row by row into the balance column; empty rows
  // keep the balance and still show it. Returns the final balance.
  Money FillRunningBalances(Money opening);
  // The search: keeps, in their order, the rows whose text in `column`
  // contains `text` (case-sensitive; an empty text is in no cell) and drops the
  // others. Each kept row keeps the balance it had. Returns the rows kept; with
  // none the model holds its one empty row.
  int KeepRowsContaining(int column, const QString& text);

  // --- Reading ---------------------------------------------------------
  const TRegisterRow& Row(int row) const { return m_rows.at(static_cast<size_t>(row)); }
  int RowOf(std::int32_t id) const;  // -1 when no row holds id
  int TransactionCount() const;      // rows holding a transaction
  bool IsEmpty() const { return TransactionCount() == 0; }
  // The text of a cell exactly as the grid shows it.
  QString CellText(int row, int column) const;
  // What a screen reader says: a cell as "column: value" (the status and
  // transfer marks as words, "none" for an empty cell), and a row as its
  // date, payee, amount and balance.
  static const QStringList& SpokenHeaders();
  QString SpokenCell(int row, int column) const;
  QString SpokenRow(int row) const;
  // The rows whose text in `column` can be the column's widest when every
  // digit is drawn equally wide: for the number, date and amount columns the
  // rows with the most digits (the largest magnitude of each sign), for the
  // others every row. Lets the column fitting skip formatting the rest.
  std::vector<int> WidestCandidateRows(int column) const;

  // The amount format (decimal places) used for columns 7 to 9.
  void SetDigits(int digits);
  int Digits() const { return m_digits; }
  // The row holding this transaction is drawn in the highlight colours.
  void SetCurrentTransaction(std::int32_t id);
  std::int32_t CurrentTransaction() const { return m_current; }

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  static TRegisterRow MakeRow(const TTransaction& t);
  void EmitRowChanged(int row);

  std::vector<TRegisterRow> m_rows;
  bool m_firstRow = true;  // the empty row is still unused
  int m_digits = 2;
  std::int32_t m_current = -1;
};

// LoadRegister(grid, filter): the filter's rows into `model` with running
// balances from the opening balance. Returns the load (its rows moved into the
// model) for the balances it read.
TMonthLoad LoadRegister(TRegisterModel& model, const TRegisterFilter& filter);

// The arithmetic of FitRegisterColumns. `widest` holds each column's widest
// text in pixels (header included), `current` the widths the grid has now and
// `gridWidth` the width to fill. Column by column: the widest text, at least
// 10, plus 20; then the caps on the widths as they stand at that moment (Payee
// and Category at most 100, Pay and Receive as wide as each other, Note at
// most 200). Spare width goes to Payee and Category, each half of it less 15.
std::array<int, TRegisterModel::ColumnCount> FitColumnWidths(
    const std::array<int, TRegisterModel::ColumnCount>& widest,
    std::array<int, TRegisterModel::ColumnCount> current, int gridWidth);
