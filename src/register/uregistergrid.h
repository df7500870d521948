#pragma once
// TRegisterGrid: the register's grid of one account and month, with the
// notice shown in its place when the month has no transactions: loading the
// rows, fitting the columns, and the grid's cursor. The row the user picks
// (click, keys) is announced by RowPicked; which transaction is current is
// the window's.
#include "engine/uregisterquery.h"
#include "ui/uregistermodel.h"

#include <QObject>
#include <cstdint>
#include <functional>

class QFont;
class QLabel;
class QStackedLayout;
class QTableView;
class QWidget;
class TColumnFitter;

class TRegisterGrid : public QObject {
  Q_OBJECT
 public:
  // `width`: the width the columns fill (the window's client area; -1: the grid's own);
  // `current`: the window's current transaction.
  TRegisterGrid(QWidget* parent, std::function<int()> width, std::function<std::int32_t()> current);

  QTableView* View() const { return m_view; }
  QLabel* Notice() const { return m_notice; }
  QStackedLayout* Stack() const { return m_stack; }
  TRegisterModel* Model() const { return m_model; }
  // True when the grid (not the notice) is shown.
  bool Shown() const;

  // No rows; the notice shows.
  void Clear();
  // The rows of `filter` replace the grid's in one go; the grid or the notice
  // shows. On failure the grid is cleared and the error goes on.
  TMonthLoad Load(const TRegisterFilter& filter, int digits);
  // One row rewritten after a change of its own (the columns fitted again when it changed).
  void UpdateRow(const TTransaction& t);
  // Removes the row of `id`; the cursor stays where the view put it.
  void RemoveRow(std::int32_t id);
  void FitColumns();

  int CursorRow() const { return m_cursorRow; }
  // Moves the cursor to `row` quietly and announces it as picked when the row changes.
  void MoveCursor(int row);
  // Scrolls to the cursor once the grid's layout has run.
  void ScrollToCursorLater();

 Q_SIGNALS:
  // The user (or MoveCursor) put the cursor on `row`.
  void RowPicked(int column, int row);

 private:
  void Build(QWidget* parent);

  std::function<int()> m_width;
  std::function<std::int32_t()> m_current;
  TRegisterModel* m_model = nullptr;
  QTableView* m_view = nullptr;
  QLabel* m_notice = nullptr;
  QStackedLayout* m_stack = nullptr;
  int m_cursorRow = 0;
  bool m_movingCursor = false;
  bool m_scrollPending = false;
  TColumnFitter* m_fitter = nullptr;
};
