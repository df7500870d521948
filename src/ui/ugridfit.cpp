/*
 * Sets a register grid's look, stacks it with its notice and sizes its columns. The model's change
 * signals only mark the column measurements stale; the next Fit measures the texts again if
 * needed, then hands those widths, the present ones and the room left to FitColumnWidths and
 * applies the result. Fit multiplies the row count by the header's default section size, so it
 * counts on the fixed row height SetUpRegisterView sets.
 */
#include "ui/ugridfit.h"

#include "ui/utextwidth.h"

#include <QHeaderView>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <algorithm>

void SetUpRegisterView(QTableView* grid, TRegisterModel* model) {
  grid->setModel(model);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  grid->setFont(font);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setWordWrap(false);
  grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setMinimumSectionSize(10);
  grid->verticalHeader()->setDefaultSectionSize(18);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setMinimumSectionSize(10);
}

QStackedLayout* NewGridStack(QWidget* grid, QWidget* notice) {
  // The layout has no parent here, so the caller must install it in a widget.
  auto* stack = new QStackedLayout;
  stack->addWidget(notice);
  stack->addWidget(grid);
  stack->setCurrentWidget(notice);
  return stack;
}

// Being the model's child, the fitter goes when the model does, so Fit never meets a deleted
// model.
TColumnFitter::TColumnFitter(TRegisterModel* model) : QObject(model), m_model(model) {
  const auto stale = [this] { m_valid = false; };
  connect(model, &QAbstractItemModel::modelReset, this, stale);
  connect(model, &QAbstractItemModel::rowsInserted, this, stale);
  connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
  connect(model, &QAbstractItemModel::dataChanged, this, stale);
}

TColumnFitter::~TColumnFitter() = default;

void TColumnFitter::Fit(QTableView* grid, int width, int visibleHeight) {
  const int rows = m_model->rowCount();
  if (!m_measure || m_measure->Font() != grid->font()) {
    // Widths measured in another font no longer hold.
    m_measure = std::make_unique<TTextWidth>(grid->font());
    m_valid = false;
  }
  if (!m_valid) {
    TTextWidth& measure = *m_measure;
    // Only when every digit is equally wide can the widest text be found from
    // the rows with the most digits.
    const bool tabular = measure.TabularDigits();
    for (int c = 0; c < TRegisterModel::ColumnCount; ++c) {
      int w = measure(TRegisterModel::Headers().at(c));
      if (tabular) {
        for (const int r : m_model->WidestCandidateRows(c))
          w = std::max(w, measure(m_model->CellText(r, c)));
      } else {
        for (int r = 0; r < rows; ++r) w = std::max(w, measure(m_model->CellText(r, c)));
      }
      m_widest[c] = w;
    }
    m_valid = true;
  }
  std::array<int, TRegisterModel::ColumnCount> current{};
  for (int c = 0; c < TRegisterModel::ColumnCount; ++c) current[c] = grid->columnWidth(c);
  // With rows of 18 and a header of 24, 40 rows need 744 pixels: in a visible height of 700 the
  // scroll bar's width comes off first.
  const int rowsHeight =
      rows * grid->verticalHeader()->defaultSectionSize() + grid->horizontalHeader()->height();
  if (visibleHeight > 0 && rowsHeight > visibleHeight)
    width -= grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  // The frame takes both sides and one pixel more is held back: a frame of 1 turns 500 into 497.
  width -= 2 * grid->frameWidth() + 1;
  const auto widths = FitColumnWidths(m_widest, current, width);
  for (int c = 0; c < TRegisterModel::ColumnCount; ++c) grid->setColumnWidth(c, widths[c]);
}
