#include "register/uregistergrid.h"

#include "store/uscopeguard.h"
#include "tools/ucellhint.h"
#include "ui/ubusycursor.h"
#include "ui/uregistermodel.h"
#include "ui/ugridfit.h"
#include "ui/uwidgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace {

// Draws each cell on one line, vertically centred, 2 px in from its edges, in
// the colours the model gives; the view's own selection look is not used (the
// current transaction's row is the highlighted one).
class TRegisterDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    const QVariant bg = index.data(Qt::BackgroundRole);
    if (bg.canConvert<QBrush>()) painter->fillRect(option.rect, bg.value<QBrush>());
    const QVariant fg = index.data(Qt::ForegroundRole);
    painter->setPen(fg.canConvert<QBrush>() ? fg.value<QBrush>().color() : QColor(Qt::black));
    painter->setFont(option.font);
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QRect text = option.rect.adjusted(2, 0, -2, 0);
    painter->setClipRect(option.rect);
    painter->drawText(text, int(align | Qt::TextSingleLine),
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
};

// The register grid; `rowKey` runs after a key that moves or selects the
// cursor row, so a key on the row the cursor already stands on selects it too.
class TRegisterView : public QTableView {
 public:
  using QTableView::QTableView;
  std::function<void()> rowKey;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QTableView::keyPressEvent(event);
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Space:
        if (rowKey && event->modifiers() == Qt::NoModifier) rowKey();
        break;
      default:
        break;
    }
  }
};

}  // namespace

TRegisterGrid::TRegisterGrid(QWidget* parent, std::function<int()> width,
                             std::function<std::int32_t()> current)
    : QObject(parent), m_width(std::move(width)), m_current(std::move(current)) {
  setObjectName(QStringLiteral("RegisterGrid"));
  m_model = new TRegisterModel(this);
  m_model->setObjectName(QStringLiteral("RegisterModel"));
  m_fitter = new TColumnFitter(m_model);
  Build(parent);
}

void TRegisterGrid::Build(QWidget* parent) {
  auto* view = new TRegisterView(parent);
  // Up, Down, Home or Space on the row the cursor stands on (a month with one
  // transaction) select it, as a click on it does.
  view->rowKey = [this] {
    // The view may have no cursor of its own yet: the register's cursor row counts.
    const QModelIndex cursor = m_view->currentIndex();
    const int row = cursor.isValid() ? cursor.row() : m_cursorRow;
    if (m_movingCursor || row < 0 || row >= m_model->rowCount() || !m_model->Row(row).filled ||
        m_model->Row(row).t.TransactionID == m_current())
      return;
    m_cursorRow = row;
    Q_EMIT RowPicked(cursor.isValid() ? cursor.column() : 0, row);
  };
  m_view = tw::ui::Named(static_cast<QTableView*>(view), "strGridTransactions");
  QTableView* g = m_view;
  SetUpRegisterView(g, m_model);
  g->setItemDelegate(new TRegisterDelegate(g));
  g->setFrameShape(QFrame::NoFrame);
  g->setShowGrid(true);
  // Tab and Shift+Tab leave the grid for the next and previous control; the
  // arrow keys move within it.
  g->setTabKeyNavigation(false);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  g->horizontalHeader()->setStretchLastSection(false);
  g->horizontalHeader()->setFixedHeight(20);
  InstallCellHint(g);

  m_notice = tw::ui::NewEmptyGridNotice(
      QStringLiteral("No Transactions are present in this account or during this month."), parent,
      "lblNoTransactions");

  m_stack = NewGridStack(m_view, m_notice);

  connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (m_movingCursor || !current.isValid() || current.row() == m_cursorRow) return;
            m_cursorRow = current.row();
            Q_EMIT RowPicked(current.column(), current.row());
          });
  // A click on the row the cursor already stands on selects it too (a month
  // with one transaction shows none current until the user picks it).
  connect(g, &QTableView::pressed, this, [this](const QModelIndex& index) {
    if (!m_movingCursor && index.isValid() && index.row() == m_cursorRow)
      Q_EMIT RowPicked(index.column(), index.row());
  });
}

bool TRegisterGrid::Shown() const { return m_stack->currentWidget() == m_view; }

void TRegisterGrid::Clear() {
  m_model->Setup();
  m_cursorRow = 0;
  FitColumns();
  m_stack->setCurrentWidget(m_notice);
}

TMonthLoad TRegisterGrid::Load(const TRegisterFilter& filter, int digits) {
  try {
    // Busy cursor for the length of the load, also when it fails.
    const tw::ui::TBusyCursor busy;
    // Clear's work, without hiding a grid that is shown again at once: the
    // rows replace the model's rows in one go.
    m_cursorRow = 0;
    m_model->SetDigits(digits);
    TMonthLoad load = ::LoadRegister(*m_model, filter);
    QWidget* shown =
        m_model->Row(0).filled ? static_cast<QWidget*>(m_view) : static_cast<QWidget*>(m_notice);
    if (m_stack->currentWidget() != shown) m_stack->setCurrentWidget(shown);
    return load;
  } catch (...) {
    // Nothing of another month stays in view; the error goes on to the handler.
    Clear();
    throw;
  }
}

void TRegisterGrid::UpdateRow(const TTransaction& t) {
  if (!m_model->UpdateRow(t)) return;
  FitColumns();
  m_stack->setCurrentWidget(m_view);
}

void TRegisterGrid::RemoveRow(std::int32_t id) {
  if (m_model->RowOf(id) < 0) return;
  // The grid's cursor may move onto another row; that is not a pick by the user.
  {
    const tw::TFlagScope moving(m_movingCursor);
    m_model->RemoveRow(id);
  }
  const QModelIndex cursor = m_view->currentIndex();
  m_cursorRow = cursor.isValid() ? cursor.row() : std::min(m_cursorRow, m_model->rowCount() - 1);
}

void TRegisterGrid::FitColumns() {
  const int width = m_width ? m_width() : -1;
  m_fitter->Fit(m_view, width >= 0 ? width : m_view->width(), m_stack->geometry().height());
}

void TRegisterGrid::MoveCursor(int row) {
  if (row < 0 || row == m_cursorRow) return;
  m_cursorRow = row;
  {
    // The view's cursor follows quietly: telling the view now would lay the
    // whole grid out at once; it is repainted below and scrolled to the row
    // before the next paint, when its layout runs anyway.
    const tw::TFlagScope moving(m_movingCursor);
    QItemSelectionModel* selection = m_view->selectionModel();
    const QSignalBlocker block(selection);
    selection->setCurrentIndex(m_model->index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  ScrollToCursorLater();
  Q_EMIT RowPicked(0, row);
}

void TRegisterGrid::ScrollToCursorLater() {
  if (m_scrollPending) return;
  m_scrollPending = true;
  QTimer::singleShot(0, this, [this] {
    m_scrollPending = false;
    if (m_cursorRow >= 0 && m_cursorRow < m_model->rowCount())
      m_view->scrollTo(m_model->index(m_cursorRow, 0));
  });
}
