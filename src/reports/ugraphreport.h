#pragma once
// TfrmGraphReports ("Graphical Reports"): one bar per payee or category, its
// net total over the date range in the base currency, smallest first, each bar
// in its own colour; refilled at once when the range or the choice changes.
#include "reports/uchartpack.h"
#include "reports/uchartwindow.h"

class QGroupBox;

class TfrmGraphReports : public TChartWindow {
  Q_OBJECT
 public:
  explicit TfrmGraphReports(QWidget* parent = nullptr, QDate today = QDate::currentDate());

  QGroupBox* GroupBox1 = nullptr;
  // The bars as filled, in order.
  TChartSeries Series1{QStringLiteral("Expenses"), QColor(255, 0, 0), {}};

 public Q_SLOTS:
  void FormShow() override;
  void FillGraph();
  void rdPayeeClick() override;
  void rdCategoriesClick() override;

 protected:
  void Refresh() override { FillGraph(); }
  void FillForPrint(QChart* chart) const override;
  QString PrintedItem() const override;

 private:
  TChartLook Look() const;
  QString m_title = QStringLiteral("Income vs Expenses");
};
