#pragma once
// The grid of register rows (TRegisterModel) that the main window's register
// and the report centre share: its look, and fitting its columns to the rows
// and to the width it has.
#include "ui/uregistermodel.h"

#include <QObject>
#include <array>
#include <memory>

class QStackedLayout;
class QTableView;
class QWidget;
class TTextWidth;

// Tahoma 8, rows 18 pixels high, one whole row selected, nothing edited in
// place, no row header, headers aligned left.
void SetUpRegisterView(QTableView* grid, TRegisterModel* model);

// The grid with the notice that stands in its place while it has no rows;
// the notice shows.
QStackedLayout* NewGridStack(QWidget* grid, QWidget* notice);

// Fits a register grid's columns (FitColumnWidths). Each column's widest text
// is measured again only after the model's rows or the grid's font changed.
class TColumnFitter : public QObject {
 public:
  explicit TColumnFitter(TRegisterModel* model);
  ~TColumnFitter() override;
  // Fits `grid`'s columns to `width`, less a vertical scroll bar when the rows
  // are taller than `visibleHeight` (0: unknown, no scroll bar).
  void Fit(QTableView* grid, int width, int visibleHeight);

 private:
  TRegisterModel* m_model;
  std::array<int, TRegisterModel::ColumnCount> m_widest{};
  bool m_valid = false;
  std::unique_ptr<TTextWidth> m_measure;  // characters' advances, kept between fits
};
