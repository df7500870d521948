/*
 * Prepares the printed table of totals by name. ShowTotalsReport asks for the dates, fills the
 * report and previews it. Fill is the step that reads the data; Layout and Preview work from the
 * titles and PubStrGrid1 it stored, so it must come first.
 */
#include "reports/rpt_incomeexpensetext.h"

#include "engine/ulookups.h"
#include "ui/ubusycursor.h"
#include "reports/pagelayout/ureportlayouts.h"
#include "reports/udateselect.h"
#include "reports/ureportprint.h"
#include "store/udatamodule.h"

TrptIncomeExpenseText::TrptIncomeExpenseText(TTotalsKind mode, const TDateRange& range)
    : m_mode(mode), m_range(range) {}

void TrptIncomeExpenseText::Fill(int digits) {
  qrPageTitle = TotalsPageTitle(m_mode, m_range);
  qrTitle = TotalsTitle(m_mode);
  // A second Fill replaces the rows; without this they would be appended to the old ones.
  PubStrGrid1.clear();
  for (const TNameTotal& total : NameTotals(m_mode, m_range)) {
    const TTotalsLine line = TotalsLineTexts(m_mode, total, digits);
    PubStrGrid1.push_back({line.Name, line.Pay, line.Receive});
  }
  WaitWithMessages(100);
}

TReportLayout TrptIncomeExpenseText::Layout() const {
  TReportLayout layout = TotalsLayout(qrTitle, qrPageTitle, ReportFooterText());
  layout.rows.reserve(PubStrGrid1.size());
  for (const auto& r : PubStrGrid1) layout.rows.push_back({QStringList{r[0], r[1], r[2]}, false});
  return layout;
}

void TrptIncomeExpenseText::Preview(QWidget* parent) const {
  TPreviewOptions options = PromptPreviewOptions(PdfFileName(qrTitle));
  options.zoom = 1;  // opens at 100 %
  ShowReportPreview(Document(), parent, std::move(options));
}

void ShowTotalsReport(TTotalsKind mode, QWidget* parent) {
  TDateRange range;
  {
    TfrmDateSelect dates(parent);
    dates.exec();
    if (dates.Cancelled()) return;
    range = {dates.From(), dates.To()};
  }
  TrptIncomeExpenseText report(mode, range);
  {
    // The inner block restores the cursor before the preview opens, so the user does not meet a
    // busy pointer there.
    const tw::ui::TBusyCursor busy;
    report.Fill(TMyDataModule::CurrentDigits());
  }
  report.Preview(parent);
}
