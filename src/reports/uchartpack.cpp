#include "reports/uchartpack.h"

#include "reports/pagelayout/upagelayout.h"
#include "store/uprompt.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QToolTip>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QGraphicsLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int kTitlePx = 16;
constexpr int kLegendPx = 12;
constexpr int kAxisPx = 11;
constexpr int kMarkPx = 10;

QFont ChartFont(int pixels, bool bold = false) {
  // The printed pages' font, so a chart prints the same on every machine.
  QFont f(kReportFontFamily);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

TPrinterQuestion& PrinterQuestion() {
  static TPrinterQuestion question;
  return question;
}

void Dress(QChart* chart, const TChartLook& look) {
  chart->setTitle(look.title);
  chart->setTitleFont(ChartFont(kTitlePx, true));
  chart->setTitleBrush(Qt::black);
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  chart->setBackgroundBrush(Qt::white);
  chart->setPlotAreaBackgroundVisible(look.whiteBackWall);
  chart->setPlotAreaBackgroundBrush(Qt::white);
  chart->legend()->setVisible(look.legend);
  chart->legend()->setFont(ChartFont(kLegendPx));
  chart->legend()->setAlignment(Qt::AlignRight);
}

// A value axis from below the smallest to above the largest value (0
// included), with room for the marks: `above` and `below` are shares of the
// span added on each side.
QValueAxis* ValueAxis(double lo, double hi, double above, double below) {
  lo = std::min(lo, 0.0);
  hi = std::max(hi, 0.0);
  double span = hi - lo;
  if (span <= 0) span = 1;
  hi += span * above;
  lo -= span * below;
  auto* axis = new QValueAxis;
  axis->setRange(lo, hi);
  axis->applyNiceNumbers();
  axis->setLabelFormat(span >= 100 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
  axis->setLabelsFont(ChartFont(kAxisPx));
  return axis;
}

QString MarkText(const TChartPoint& p, TMarkStyle style, int digits) {
  const QString value = p.Value.Format(digits);
  return style == TMarkStyle::LabelAndValue ? p.Label + QLatin1Char(' ') + value : value;
}

void ConnectRepaint(QChart* chart, TChartMarks* marks) {
  // The marks follow the plot area and zooming.
  QObject::connect(chart, &QChart::plotAreaChanged, marks, [marks] { marks->update(); });
  for (QAbstractAxis* axis : chart->axes()) {
    if (auto* v = qobject_cast<QValueAxis*>(axis))
      QObject::connect(v, &QValueAxis::rangeChanged, marks, [marks] { marks->update(); });
    if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
      QObject::connect(c, &QBarCategoryAxis::rangeChanged, marks, [marks] { marks->update(); });
  }
}

}  // namespace

QColor PaletteColour(int index) {
  static const QColor colours[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0),
                                   QColor(0, 0, 255),   QColor(255, 128, 0), QColor(128, 0, 128),
                                   QColor(0, 160, 160), QColor(255, 0, 255), QColor(128, 128, 0),
                                   QColor(0, 128, 255), QColor(128, 64, 0),  QColor(160, 160, 160)};
  constexpr int n = static_cast<int>(std::size(colours));
  return colours[((index % n) + n) % n];
}

void FillBarChart(QChart* chart, const std::vector<TChartSeries>& series, const TChartLook& look) {
  Dress(chart, look);

  // Sets by colour: a bar stands at its point's position in the set of its
  // colour and is zero in the others, so bars never share a slot.
  int count = 0;
  for (const auto& s : series) count += static_cast<int>(s.Points.size());
  struct TSetKey {
    int series;
    QRgb colour;
    bool operator<(const TSetKey& o) const {
      return series != o.series ? series < o.series : colour < o.colour;
    }
  };
  std::map<TSetKey, QBarSet*> sets;
  std::vector<std::vector<QBarSet*>> bySeries(series.size());
  const auto newSet = [count](const QString& title, const QColor& colour) {
    auto* set = new QBarSet(title);
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour);
    set->setBrush(QBrush(g));
    set->setPen(QPen(colour.darker(130), 0));
    set->append(QList<qreal>(count, 0.0));
    return set;
  };
  std::vector<TChartMarks::TMark> marks;
  marks.reserve(static_cast<size_t>(count));
  double lo = 0, hi = 0;
  int x = 0;
  for (int si = 0; si < static_cast<int>(series.size()); ++si) {
    const TChartSeries& s = series[static_cast<size_t>(si)];
    for (const TChartPoint& p : s.Points) {
      const QColor colour = p.Color.isValid() ? p.Color : s.Color;
      QBarSet*& set = sets[TSetKey{si, colour.rgba()}];
      if (!set) {
        set = newSet(s.Title, colour);
        bySeries[static_cast<size_t>(si)].push_back(set);
      }
      const double value = p.Value.ToDouble();
      set->replace(x, value);
      lo = std::min(lo, value);
      hi = std::max(hi, value);
      marks.push_back({MarkText(p, look.marks, look.digits), double(x), value, colour, true});
      ++x;
    }
  }

  auto* bars = new QStackedBarSeries;
  bars->setName(series.empty() ? QString() : series.front().Title);
  bars->setBarWidth(0.7);
  for (size_t si = 0; si < series.size(); ++si) {
    // A series without points keeps its place in the legend.
    if (bySeries[si].empty()) bySeries[si].push_back(newSet(series[si].Title, series[si].Color));
    for (QBarSet* set : bySeries[si]) bars->append(set);
  }
  chart->addSeries(bars);

  auto* axisX = new QBarCategoryAxis;
  QStringList positions;
  positions.reserve(count);
  for (int i = 1; i <= count; ++i) positions << QString::number(i);
  axisX->append(positions);
  axisX->setLabelsVisible(false);
  axisX->setGridLineVisible(false);
  chart->addAxis(axisX, Qt::AlignBottom);
  bars->attachAxis(axisX);
  // Marks stand beyond the bars' ends.
  QValueAxis* axisY = ValueAxis(lo, hi, hi > 0 || lo == 0 ? 0.15 : 0, lo < 0 ? 0.15 : 0);
  axisY->setLabelsVisible(count > 0);  // no bars: a plain, empty plot
  chart->addAxis(axisY, Qt::AlignLeft);
  bars->attachAxis(axisY);

  // Only one legend entry per series: the colour sets after the first of a
  // series stay out of it.
  const auto markers = chart->legend()->markers(bars);
  QStringList named;
  for (QLegendMarker* m : markers) {
    if (named.contains(m->label())) m->setVisible(false);
    named << m->label();
  }

  // Hovering a bar names it, also where its mark had no room.
  QStringList tips;
  for (const auto& m : marks) tips << m.text;
  QObject::connect(bars, &QAbstractBarSeries::hovered, bars,
                   [tips](bool status, int index, QBarSet*) {
                     if (status && index >= 0 && index < tips.size())
                       QToolTip::showText(QCursor::pos(), tips[index]);
                     else
                       QToolTip::hideText();
                   });

  auto* item = new TChartMarks(chart, std::move(marks));
  ConnectRepaint(chart, item);
}

void FillLineChart(QChart* chart, const std::vector<TChartSeries>& series, const TChartLook& look) {
  Dress(chart, look);

  QStringList labels;
  if (!series.empty())
    for (const TChartPoint& p : series.front().Points) labels << p.Label;
  auto* axisX = new QBarCategoryAxis;
  // Labels are days or months, so they differ; a repeated one would be
  // dropped by the axis, and the points after it would slide.
  QStringList unique;
  for (int i = 0; i < labels.size(); ++i)
    unique << (unique.contains(labels[i]) ? labels[i] + QString(i, QChar(0x200B)) : labels[i]);
  axisX->append(unique);
  axisX->setLabelsFont(ChartFont(kAxisPx));
  if (labels.size() > 8) axisX->setLabelsAngle(-90);
  chart->addAxis(axisX, Qt::AlignBottom);

  double lo = 0, hi = 0;
  for (const auto& s : series)
    for (const auto& p : s.Points) {
      lo = std::min(lo, p.Value.ToDouble());
      hi = std::max(hi, p.Value.ToDouble());
    }
  // Marks stand above the points.
  QValueAxis* axisY = ValueAxis(lo, hi, 0.15, 0.05);
  chart->addAxis(axisY, Qt::AlignLeft);

  std::vector<TChartMarks::TMark> marks;
  for (const auto& s : series) {
    auto* line = new QLineSeries;
    line->setName(s.Title);
    line->setPen(QPen(s.Color, look.lineWidth));
    line->setColor(s.Color);
    line->setPointsVisible(true);  // a single point still shows
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(s.Points.size()));
    for (size_t i = 0; i < s.Points.size(); ++i) {
      const double v = s.Points[i].Value.ToDouble();
      points.append(QPointF(double(i), v));
      marks.push_back(
          {MarkText(s.Points[i], look.marks, look.digits), double(i), v, s.Color, false});
    }
    line->append(points);
    chart->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
  }
  auto* item = new TChartMarks(chart, std::move(marks));
  ConnectRepaint(chart, item);
}

// ---------------------------------------------------------------- marks

TChartMarks::TChartMarks(QChart* chart, std::vector<TMark> marks)
    : QGraphicsObject(chart), m_chart(chart), m_marks(std::move(marks)) {
  setZValue(1000);
  setAcceptedMouseButtons(Qt::NoButton);
}

QStringList TChartMarks::Texts() const {
  QStringList out;
  for (const TMark& m : m_marks) out << m.text;
  return out;
}

TChartMarks* ChartMarks(const QChart* chart) {
  for (QGraphicsItem* child : chart->childItems())
    if (auto* marks = qobject_cast<TChartMarks*>(child->toGraphicsObject())) return marks;
  return nullptr;
}

QRectF TChartMarks::boundingRect() const { return m_chart->rect(); }

void TChartMarks::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (m_marks.empty() || m_chart->series().isEmpty()) return;
  QAbstractSeries* series = m_chart->series().front();
  const QRectF plot = m_chart->plotArea();
  const QFont font = ChartFont(kMarkPx);
  const QFontMetricsF fm(font);
  painter->save();
  painter->setFont(font);
  painter->setClipRect(boundingRect());
  // A bar's slot: the width one step along the axis takes.
  const double slot = std::abs(m_chart->mapToPosition(QPointF(1, 0), series).x() -
                               m_chart->mapToPosition(QPointF(0, 0), series).x());
  const double pad = 2;
  // Where the last bar mark drawn ends along the axis: a mark that would
  // cover it is left out (hovering a bar still names it).
  double barEnd = -1e300;
  m_drawn.clear();
  const auto free = [this](const QRectF& box) {
    return std::none_of(m_drawn.begin(), m_drawn.end(),
                        [&](const QRectF& d) { return d.intersects(box); });
  };
  for (const TMark& m : m_marks) {
    const QPointF at = m_chart->mapToPosition(QPointF(m.x, m.value), series);
    if (at.x() < plot.left() - 1 || at.x() > plot.right() + 1) continue;  // zoomed away
    const double w = fm.horizontalAdvance(m.text) + 2 * pad;
    const double h = fm.height() + 2 * pad;
    QRectF box;
    painter->save();
    if (!m.bar) {
      // A line's mark stands above its point, or below it where the mark of
      // the other line (or a neighbour) already stands; left out when both
      // places are taken.
      const QRectF above(at.x() - w / 2, at.y() - 3 - h, w, h);
      const QRectF below(at.x() - w / 2, at.y() + 3, w, h);
      if (free(above))
        box = above;
      else if (free(below))
        box = below;
      else {
        painter->restore();
        continue;
      }
      m_drawn.push_back(box);
    } else {
      const bool down = m.value < 0;
      const bool upright = w <= slot * 0.95;
      const double left = at.x() - (upright ? w : h) / 2;
      if (left < barEnd) {
        painter->restore();
        continue;
      }
      barEnd = left + (upright ? w : h);
      if (upright) {
        const double top = down ? at.y() + 3 : at.y() - 3 - h;
        box = QRectF(left, top, w, h);
        m_drawn.push_back(box);
      } else {
        // Too wide for its slot: the mark stands on end, reading upwards,
        // beyond the bar's end, or inside the bar when the plot has no room.
        double base = down ? at.y() + 3 + w : at.y() - 3;
        if (!down && base - w < plot.top()) base = at.y() + 3 + w;
        if (down && base > plot.bottom()) base = at.y() - 3;
        painter->translate(at.x(), base);
        painter->rotate(-90);
        box = QRectF(0, -h / 2, w, h);
        m_drawn.push_back(QRectF(at.x() - h / 2, base - w, h, w));
      }
    }
    painter->setPen(QPen(QColor(128, 128, 128), 0));
    painter->setBrush(QColor(255, 255, 225));
    painter->drawRect(box);
    painter->setPen(Qt::black);
    painter->drawText(box.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter, m.text);
    painter->restore();
  }
  painter->restore();
}

// ---------------------------------------------------------------- painting

void PaintChart(QPainter& painter, const QRectF& target, const QSizeF& logicalSize,
                const std::function<void(QChart*)>& fill) {
  QGraphicsScene scene;
  auto* chart = new QChart;
  scene.addItem(chart);
  chart->setAnimationOptions(QChart::NoAnimation);
  fill(chart);
  chart->setGeometry(QRectF(QPointF(0, 0), logicalSize));
  if (QGraphicsLayout* layout = chart->layout()) {
    layout->invalidate();
    layout->activate();
  }
  scene.setSceneRect(chart->geometry());
  scene.render(&painter, target, chart->geometry(), Qt::IgnoreAspectRatio);
}

void SetPrinterQuestion(TPrinterQuestion question) { PrinterQuestion() = std::move(question); }

bool PrintChart(QWidget* parent, const QString& documentName, const QSizeF& logicalSize,
                const std::function<void(QChart*)>& fill) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(documentName);
  printer.setPageOrientation(logicalSize.width() >= logicalSize.height() ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
  const bool go = PrinterQuestion() ? PrinterQuestion()(printer, parent) : [&] {
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrintChart"));
    return dialog.exec() == QDialog::Accepted;
  }();
  if (!go) return false;
  QPainter painter;
  if (!painter.begin(&printer)) {
    ShowUserMessage(QStringLiteral("The chart could not be printed: the printer did not start."),
                    TMessageKind::Warning);
    return false;
  }
  // Scaled to the page, proportions kept, centred.
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  QSizeF size = logicalSize;
  size.scale(page.size(), Qt::KeepAspectRatio);
  const QRectF target(
      QPointF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
  PaintChart(painter, target, logicalSize, fill);
  painter.end();
  return true;
}
