#pragma once
// TfrmGraphBudget ("Budgets"): what was spent with one payee or category,
// per day or per calendar month ("Group by Month"), as the "Actual" line
// against its budget for the same day or month as the "Budget" line.
#include "engine/ubudgetanalysis.h"
#include "reports/uchartpack.h"
#include "reports/uchartwindow.h"

class QCheckBox;
class QComboBox;
class QStackedLayout;

class TfrmGraphBudget : public TChartWindow {
  Q_OBJECT
 public:
  explicit TfrmGraphBudget(QWidget* parent = nullptr, QDate today = QDate::currentDate());

  QLabel* lblNoTransactions = nullptr;
  QLabel* lblSelect = nullptr;
  QComboBox* cmbLists = nullptr;
  QLabel* lblBudgetNotSet = nullptr;
  QCheckBox* chkGroupByMonth = nullptr;

  TChartSeries Series1{QStringLiteral("Actual"), QColor(255, 0, 0), {}};
  TChartSeries Series2{QStringLiteral("Budget"), QColor(50, 205, 50), {}};

  ~TfrmGraphBudget() override;

  // The chosen item's id in its table, -1 when nothing (or an unknown name)
  // is chosen.
  std::int32_t SelectedItem() const;

 public Q_SLOTS:
  void FormShow() override;
  void FillList();
  void RefreshBudget();
  void ShowByMonth();
  void ShowByDay();
  void rdPayeeClick() override;
  void rdCategoriesClick() override;
  void cmbListsChange();
  void chkGroupByMonthClick();

 protected:
  void Refresh() override { RefreshBudget(); }
  void FillForPrint(QChart* chart) const override;
  QString PrintedItem() const override;

 private:
  void Show(TBudgetGrouping grouping);
  void KindClicked();
  const TNameTable& ListTable() const;
  TChartLook Look() const;
  QStackedLayout* m_chartStack = nullptr;
};
