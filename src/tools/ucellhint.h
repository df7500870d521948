#pragma once
// The grids' cell hint: the tooltip shows the full text of the cell under the
// mouse (cut-off payees and notes can be read without widening a column), and
// a new cell hides the tip still showing the previous cell's text.
#include <QPoint>

class QAbstractItemView;

// Called with the mouse position in the viewport's coordinates: switches the
// grid's mouse tracking on when it is off, sets the viewport's tooltip to the
// text of the cell under `pos` and, when that cell is not the one remembered
// (one cell remembered for the whole program, none outside any cell), hides
// the tooltip now showing and remembers the new cell.
void UpdateCellHint(QAbstractItemView* grid, const QPoint& pos);

// Makes `grid` call UpdateCellHint on every mouse move over its cells, and
// show the viewport's tooltip (the cell's display text) when the tooltip is due.
void InstallCellHint(QAbstractItemView* grid);
