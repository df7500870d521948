/*
 * Draws net totals as a bar chart in a window built on TChartWindow. The constructor moves the
 * base's chart into a group box and draws it empty; after that each FillGraph reads the totals for
 * the chosen kind and range and keeps them in Series1, with the matching title in m_title.
 * Printing draws from those two members, so it repeats the last fill without another query.
 */
#include "reports/ugraphreport.h"

#include "store/udatamodule.h"
#include "ui/uerrors.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

TfrmGraphReports::TfrmGraphReports(QWidget* parent, QDate today)
    : TChartWindow(parent, today, "frmGraphReports", QStringLiteral("Graphical Reports"),
                   {QStringLiteral("View all Payees"), QStringLiteral("View all categories"),
                    QStringLiteral("Print this chart")}) {
  GroupBox1 = new QGroupBox(QStringLiteral("Graph"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* inside = new QVBoxLayout(GroupBox1);
  inside->setContentsMargins(4, 4, 4, 4);
  Chart1->setParent(GroupBox1);
  inside->addWidget(Chart1);
  Body()->addWidget(GroupBox1, 1);
  // Until the first fill: the chart's own title, no bars.
  FillBarChart(NewChart(), {}, Look());
}

void TfrmGraphReports::FormShow() {
  SetOpeningRange();
  Redraw();
}

TChartLook TfrmGraphReports::Look() const {
  TChartLook look;
  look.title = m_title;
  look.legend = false;
  look.whiteBackWall = true;
  look.digits = TMyDataModule::CurrentDigits();
  look.marks = TMarkStyle::LabelAndValue;
  return look;
}

void TfrmGraphReports::FillGraph() {
  const TTotalsKind kind = Kind();
  m_title = kind == TTotalsKind::Payees ? QStringLiteral("Payee Income vs Expenses")
                                        : QStringLiteral("Category Income vs Expenses");
  // Add appends, so the old bars must go first; otherwise a refill would show both sets. The index
  // runs with the rows: the first bar takes PaletteColour(0), the second PaletteColour(1).
  Series1.Clear();
  int i = 0;
  for (const TNameTotal& t : NetTotalsByValue(kind, Range()))
    Series1.Add(t.Total, ChartLabel(kind, t.Name), PaletteColour(i++));
  FillBarChart(NewChart(), {Series1}, Look());
}

void TfrmGraphReports::rdPayeeClick() { Redraw(); }
void TfrmGraphReports::rdCategoriesClick() { Redraw(); }

void TfrmGraphReports::FillForPrint(QChart* chart) const { FillBarChart(chart, {Series1}, Look()); }

QString TfrmGraphReports::PrintedItem() const {
  return Kind() == TTotalsKind::Payees ? QStringLiteral("All payees")
                                       : QStringLiteral("All categories");
}
