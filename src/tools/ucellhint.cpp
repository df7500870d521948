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

// Lives as a child of the grid and watches its viewport. The viewport is
// destroyed inside the grid's own destruction, when the grid is a plain
// QWidget already and still sends it events: the grid is looked up, with a
// checked cast, on every event, and nothing is done once it is no longer an
// item view.
class TCellHintFilter : public QObject {
 public:
  explicit TCellHintFilter(QAbstractItemView* grid) : QObject(grid), m_viewport(grid->viewport()) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_viewport) return false;
    auto* grid = qobject_cast<QAbstractItemView*>(parent());
    if (!grid || grid->viewport() != m_viewport) return false;
    switch (event->type()) {
      case QEvent::MouseMove:
        UpdateCellHint(grid, static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
      case QEvent::ToolTip: {
        // The cell's display text, whatever the model's own tooltip role says.
        auto* help = static_cast<QHelpEvent*>(event);
        UpdateCellHint(grid, help->pos());
        const QString text =
            grid->indexAt(help->pos()).isValid() ? grid->viewport()->toolTip() : QString();
        if (text.isEmpty())
          QToolTip::hideText();
        else
          QToolTip::showText(help->globalPos(), text, grid->viewport(),
                             grid->visualRect(grid->indexAt(help->pos())));
        return true;
      }
      case QEvent::Leave:
        UpdateCellHint(grid, QPoint(-1, -1));
        return false;
      default:
        return false;
    }
  }

 private:
  QObject* m_viewport;  // compared only, never used: it may be going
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
