#pragma once
// TrptIncomeExpenseText: the payee totals (mode 0) and category totals
// (mode 1) over a date range, all accounts, in the base currency.
#include "engine/ureportqueries.h"
#include "reports/pagelayout/upagelayout.h"

#include <QString>
#include <array>
#include <vector>

class QWidget;

class TrptIncomeExpenseText {
 public:
  TrptIncomeExpenseText(TTotalsKind mode, const TDateRange& range);

  // Titles and the totals table from the data file (digits: the amount format).
  void Fill(int digits);

  QString qrTitle;
  QString qrPageTitle;
  // The hidden totals table: name, payment total (positive), receipt total or
  // "(Settled)"; names already in their printed form.
  std::vector<std::array<QString, 3>> PubStrGrid1;

  TReportLayout Layout() const;
  TReportDocument Document() const { return TReportDocument(Layout()); }
  void Preview(QWidget* parent) const;

 private:
  TTotalsKind m_mode;
  TDateRange m_range;
};

// The menu command: asks for the range (TfrmDateSelect) and, after
// "&Preview", fills the report and shows its preview.
void ShowTotalsReport(TTotalsKind mode, QWidget* parent);
