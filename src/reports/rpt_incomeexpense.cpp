/*
 * Builds the bar chart report of income against expenses and opens its preview.
 * OpenIncomeExpenseChart asks for the dates, lets Fill read the totals into the titles and series,
 * and passes the resulting document to the preview. Fill has to run before Layout, which copies
 * the whole report into its paint callback.
 */
#include "reports/rpt_incomeexpense.h"

#include "ui/ubusycursor.h"
#include "reports/pagelayout/ureportlayouts.h"
#include "reports/pagelayout/ureportpreview.h"
#include "reports/udateselect.h"
#include "reports/ureportprint.h"
#include "store/udatamodule.h"

#include <QPainter>

namespace {

// The chart's size in the band, as pixels at 96 dpi: what its fonts are
// measured against.
constexpr double kChartWidthMm = 262.3;
constexpr double kChartHeightMm = 143.2;
// Converts millimetres to pixels at 25.4 mm to the inch: 262.3 by 143.2 mm becomes about 991 by
// 541 pixels.
QSizeF ChartPixels() { return QSizeF(kChartWidthMm, kChartHeightMm) * (96.0 / 25.4); }

}  // namespace

Trptincomeexpense::Trptincomeexpense(TTotalsKind mode, const TDateRange& range)
    : m_mode(mode), m_range(range) {}

void Trptincomeexpense::Fill(int digits) {
  m_digits = digits;
  qrPageTitle =
      (m_mode == TTotalsKind::Payees
           ? QStringLiteral("All accounts - Payee Incomes vs Expenses transactions from ")
           : QStringLiteral("All accounts - Categories Incomes vs Expenses transactions from ")) +
      ReportDateText(m_range.From) + QStringLiteral(" to ") + ReportDateText(m_range.To);
  qrTitle = QStringLiteral("All accounts");
  const TIncomeExpenseTotals totals = IncomeExpenseTotals(m_mode, m_range);
  // Clearing both series first lets Fill run again without doubling the bars.
  Series1.Clear();
  for (const TNameTotal& t : totals.Expense) Series1.Add(t.Total, ChartLabel(m_mode, t.Name));
  Series2.Clear();
  for (const TNameTotal& t : totals.Income) Series2.Add(t.Total, ChartLabel(m_mode, t.Name));
}

void Trptincomeexpense::FillChart(QChart* chart) const {
  TChartLook look;
  look.title = QStringLiteral("Income vs  Expenditure");
  look.legend = true;
  look.whiteBackWall = true;
  look.digits = m_digits;
  // The bars stand side by side along one run of positions, expenses first. With 3 expense names
  // and 2 income names, the expenses take positions 0 to 2 and the incomes 3 and 4.
  FillBarChart(chart, {Series1, Series2}, look);
}

TReportLayout Trptincomeexpense::Layout() const {
  // The band keeps a copy of the series: the document outlives this object.
  return ChartLayout(qrTitle, qrPageTitle, ReportFooterText(),
                     [report = *this](QPainter& painter, const QRectF& rectMm) {
                       PaintChart(painter, rectMm, ChartPixels(),
                                  [&report](QChart* chart) { report.FillChart(chart); });
                     });
}

TReportPreview* OpenIncomeExpenseChart(TTotalsKind mode, QWidget* parent) {
  TDateRange range;
  {
    // The block destroys the dialog before the busy cursor appears and the totals are read.
    TfrmDateSelect dates(parent);
    dates.exec();
    if (dates.Cancelled()) return nullptr;
    range = {dates.From(), dates.To()};
  }
  const tw::ui::TBusyCursor busy;
  Trptincomeexpense report(mode, range);
  report.Fill(TMyDataModule::CurrentDigits());
  TPreviewOptions options = PromptPreviewOptions(PdfFileName(
      mode == TTotalsKind::Payees ? QStringLiteral("Payee Income and Expense Chart")
                                  : QStringLiteral("Categories Income and Expense Chart")));
  // Set after the prompt has supplied its options, so the preview opens at 80 %.
  options.zoom = 0.8;
  return OpenReportPreview(report.Document(), parent, std::move(options));
}
