#include "reports/rpt_defaultreport.h"

#include "engine/ureportqueries.h"
#include "ui/ubusycursor.h"
#include "reports/pagelayout/ureportlayouts.h"
#include "reports/ureportprint.h"
#include "ui/uregistermodel.h"

TrptDefaultReport::TrptDefaultReport(const TRegisterModel& grid) : m_grid(grid) {}

namespace {

TReportRow GridRow(const TRegisterModel& grid, int r) {
  TReportRow row;
  row.cells.reserve(TRegisterModel::ColumnCount);
  for (int c = 0; c < TRegisterModel::ColumnCount; ++c) row.cells.append(grid.CellText(r, c));
  return row;
}

}  // namespace

TReportLayout TrptDefaultReport::Layout() const {
  TReportLayout layout = ListingLayout(qrTitle, qrPageTitle, ReportFooterText());
  // The rows are read from the grid as pages are printed, not copied. A grid
  // without transactions holds one row: with the opening balance it prints
  // that line; left blank (a search that kept nothing) it prints none.
  const TRegisterModel* grid = &m_grid;
  bool blank = grid->IsEmpty();
  if (blank)
    for (const QString& cell : GridRow(*grid, 0).cells) blank = blank && cell.isEmpty();
  layout.rowCount = blank ? 0 : grid->rowCount();
  layout.rowSource = [grid](int r) { return GridRow(*grid, r); };
  return layout;
}

TReportDocument TrptDefaultReport::Document() const {
  const tw::ui::TBusyCursor busy;
  return TReportDocument(Layout());
}

void TrptDefaultReport::Preview(QWidget* parent) const {
  TPreviewOptions options = PromptPreviewOptions(PdfFileName(qrTitle));
  options.zoom = 1;  // opens at 100 %
  ShowReportPreview(Document(), parent, std::move(options));
}
