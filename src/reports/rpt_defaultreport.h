#pragma once
// TrptDefaultReport: the report centre's printable listing. One detail line
// per row of the report grid's model, exactly as the grid shows it (after a
// search too; an empty grid's one row prints its opening balance, a search
// that kept nothing prints no line). The grid must outlive the document.
#include "reports/pagelayout/upagelayout.h"

#include <QString>

class QWidget;
class TRegisterModel;

class TrptDefaultReport {
 public:
  explicit TrptDefaultReport(const TRegisterModel& grid);

  // The page header label, e.g. "Cheque account transactions from 01/01/2024 to 31/12/2024".
  QString qrPageTitle;
  // The title, e.g. "Cheque account".
  QString qrTitle;

  // The layout with one row per grid row (columns 0 to 9 as shown).
  TReportLayout Layout() const;
  TReportDocument Document() const;
  // The preview, modal, at 100 %; "Save as PDF..." asks through the prompt seam.
  void Preview(QWidget* parent) const;

 private:
  const TRegisterModel& m_grid;
};
