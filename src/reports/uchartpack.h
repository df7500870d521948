#pragma once
// The charts of the reports: bar and line charts on Qt Charts, filled from
// plain series (a title, a colour, points of a label and an amount), with
// value marks, painted on screen, into a report band or on a printer.
//
// Every text of a chart uses a pixel-sized font, so a chart laid out on
// screen keeps its proportions when it is painted scaled on a 1,200 dpi page.
#include "engine/umoney.h"

#include <QColor>
#include <QGraphicsObject>
#include <QString>
#include <QStringList>
#include <QtCharts/QChart>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

struct TChartPoint {
  QString Label;
  Money Value;
  QColor Color;  // invalid: the series' colour
};

// One series as the windows fill it: clear it, add points in order.
struct TChartSeries {
  QString Title;
  QColor Color;
  std::vector<TChartPoint> Points;

  void Clear() { Points.clear(); }
  void Add(Money value, const QString& label, QColor color = QColor()) {
    Points.push_back(TChartPoint{label, value, std::move(color)});
  }
};

enum class TMarkStyle { LabelAndValue, Value };

struct TChartLook {
  QString title;
  bool legend = true;
  bool whiteBackWall = true;  // otherwise the plot area is transparent
  int digits = 2;             // decimals of the value marks
  TMarkStyle marks = TMarkStyle::LabelAndValue;
  int lineWidth = 3;  // line series
};

// A palette colour for bars of their own colour; it repeats after a dozen.
QColor PaletteColour(int index);

// Bars: one bar per point, the series one after the other along the axis
// (so a name may stand in both an expense and an income series), each bar in
// its point's colour or its series' colour with a light-to-full gradient, and
// a mark at the end of each bar ("Label value" or "value"). The legend names
// the series. `chart` is a new, empty chart (a window puts a new one in its
// view for every fill, so no item of an earlier fill lingers).
void FillBarChart(QChart* chart, const std::vector<TChartSeries>& series, const TChartLook& look);

// Lines: one line series per series, point i at the i-th label of the first
// series along the axis, each point marked with its value; `chart` is new too.
void FillLineChart(QChart* chart, const std::vector<TChartSeries>& series, const TChartLook& look);

// The value marks of a filled chart, as drawn (text and the place they point
// at, in chart coordinates). For tests and for the print.
class TChartMarks : public QGraphicsObject {
  Q_OBJECT
 public:
  struct TMark {
    QString text;
    double x = 0;      // position along the axis (point index)
    double value = 0;  // the point's value on the value axis
    QColor colour;
    bool bar = true;
  };
  TChartMarks(QChart* chart, std::vector<TMark> marks);

  QStringList Texts() const;
  // The boxes of the marks drawn by the last paint (marks without room are
  // left out), in chart coordinates.
  const std::vector<QRectF>& Drawn() const { return m_drawn; }
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QChart* m_chart;
  std::vector<TMark> m_marks;
  std::vector<QRectF> m_drawn;
};

// The marks item of a chart filled above, or nullptr.
TChartMarks* ChartMarks(const QChart* chart);

// Paints a chart into `target` (the painter's units): a chart of
// `logicalSize` pixels is filled by `fill`, laid out and scaled onto the
// target. Text stays text (a PDF keeps it searchable).
void PaintChart(QPainter& painter, const QRectF& target, const QSizeF& logicalSize,
                const std::function<void(QChart*)>& fill);

// How a chart window asks where to print: the print dialog by default (a
// printer, or a PDF file on a machine without one). False: cancelled.
using TPrinterQuestion = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrinterQuestion(TPrinterQuestion question);  // empty: the print dialog again

// Prints a chart scaled to the page, keeping the proportions of
// `logicalSize` (what the window shows). False when cancelled or when the
// printer could not start (after telling the user).
bool PrintChart(QWidget* parent, const QString& documentName, const QSizeF& logicalSize,
                const std::function<void(QChart*)>& fill);
