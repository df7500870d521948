#include "tools/ucellhint.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace {

// The remembered cell (-1/-1 outside any cell).
int g_hintColumn = -1;
int g_hintRow = -1;

class TCellHintFilter : public QObject {
 public:
  explicit TCellHintFilter(QAbstractItemView* grid) : QObject(grid), m_grid(grid) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_grid->viewport()) return false;
    switch (event->type()) {
      case QEvent::MouseMove:
        UpdateCellHint(m_grid, static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
      case QEvent::ToolTip: {
        // The cell's display text, whatever the model's own tooltip role says.
        auto* help = static_cast<QHelpEvent*>(event);
        UpdateCellHint(m_grid, help->pos());
        const QString text = m_grid->indexAt(help->pos()).isValid() ? m_grid->viewport()->toolTip()
                                                                    : QString();
        if (text.isEmpty())
          QToolTip::hideText();
        else
          QToolTip::showText(help->globalPos(), text, m_grid->viewport(),
                             m_grid->visualRect(m_grid->indexAt(help->pos())));
        return true;
      }
      case QEvent::Leave:
        UpdateCellHint(m_grid, QPoint(-1, -1));
        return false;
      default:
        return false;
    }
  }

 private:
  QAbstractItemView* m_grid;
};

}  // namespace

void UpdateCellHint(QAbstractItemView* grid, const QPoint& pos) {
  if (!grid) return;
  if (!grid->hasMouseTracking()) grid->setMouseTracking(true);
  const bool inside = grid->viewport()->rect().contains(pos);
  const QModelIndex index = inside ? grid->indexAt(pos) : QModelIndex();
  const int column = index.isValid() ? index.column() : -1;
  const int row = index.isValid() ? index.row() : -1;
  if (index.isValid()) grid->viewport()->setToolTip(index.data(Qt::DisplayRole).toString());
  if (column != g_hintColumn || row != g_hintRow) {
    QToolTip::hideText();
    g_hintColumn = column;
    g_hintRow = row;
  }
}

void InstallCellHint(QAbstractItemView* grid) {
  if (!grid) return;
  grid->setMouseTracking(true);
  grid->viewport()->installEventFilter(new TCellHintFilter(grid));
}
