#pragma once
// Trptincomeexpense: the income and expense chart of all accounts over a date
// range, by payee or by category, in the base currency: the payments' totals
// as the "Expense" bars, the receipts' totals as the "Income" bars.
#include "engine/ureportqueries.h"
#include "reports/pagelayout/upagelayout.h"
#include "reports/uchartpack.h"

#include <QString>

class QChart;
class QWidget;
class TReportPreview;

class Trptincomeexpense {
 public:
  Trptincomeexpense(TTotalsKind mode, const TDateRange& range);

  // Titles and both series from the data file (digits: the marks' decimals).
  void Fill(int digits);

  QString qrPageTitle;
  QString qrTitle;
  TChartSeries Series1{QStringLiteral("Expense"), QColor(255, 128, 128), {}};
  TChartSeries Series2{QStringLiteral("Income"), QColor(0, 128, 0), {}};

  // The chart as the summary band draws it.
  void FillChart(QChart* chart) const;
  TReportLayout Layout() const;
  TReportDocument Document() const { return TReportDocument(Layout()); }

 private:
  TTotalsKind m_mode;
  TDateRange m_range;
  int m_digits = 2;
};

// The menu command: asks for the range (TfrmDateSelect) and, after
// "&Preview", fills the report and opens its preview beside the main window.
// Returns the preview (it frees itself when closed), or nullptr when the
// dialog was closed.
TReportPreview* OpenIncomeExpenseChart(TTotalsKind mode, QWidget* parent);
