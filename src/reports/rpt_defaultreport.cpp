#include "reports/rpt_defaultreport.h"

#include "engine/ureportqueries.h"
#include "reports/pagelayout/ureportlayouts.h"
#include "reports/ureportprint.h"
#include "ui/uregistermodel.h"

TrptDefaultReport::TrptDefaultReport(const TRegisterModel& grid) : m_grid(grid) {}

TReportLayout TrptDefaultReport::Layout() const {
  TReportLayout layout = ListingLayout(qrTitle, qrPageTitle, ReportFooterText());
  const int rows = m_grid.rowCount();
  layout.rows.reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    TReportRow row;
    row.cells.reserve(TRegisterModel::ColumnCount);
    for (int c = 0; c < TRegisterModel::ColumnCount; ++c) row.cells.append(m_grid.CellText(r, c));
    layout.rows.push_back(std::move(row));
  }
  return layout;
}

void TrptDefaultReport::Preview(QWidget* parent) const {
  ShowReportPreview(Document(), parent, PromptPreviewOptions(PdfFileName(qrTitle)));
}
