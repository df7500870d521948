#pragma once
// What the graph window and the budget window share: the top panel Panel2
// with the date range ("From" ... "to"), the Payees / Categories choice and
// "Print" / "Close" at its right edge, and a chart view below it, refilled on
// every change of the range or the choice.
#include "engine/ureportqueries.h"

#include <QDate>
#include <QDialog>
#include <QSizeF>
#include <memory>

class QChart;
class QChartView;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TDateRangePicker;

class TChartWindow : public QDialog {
  Q_OBJECT
 public:
  QWidget* Panel2 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label5 = nullptr;
  QDateEdit* dtFrom = nullptr;
  QLabel* Label6 = nullptr;
  QDateEdit* dtTo = nullptr;
  QRadioButton* rdPayee = nullptr;
  QRadioButton* rdCategories = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnClose = nullptr;
  QChartView* Chart1 = nullptr;

  ~TChartWindow() override;

  QChart* Chart() const;
  // Puts a new, empty chart in the view and frees the one before (its items
  // go at once, so no axis of an earlier fill lingers on screen).
  QChart* NewChart();
  // The range of the pickers (left out of the queries when From is after To,
  // which the pickers do not allow).
  TDateRange Range() const;
  TTotalsKind Kind() const;

 public Q_SLOTS:
  void btnPrintClick();
  void btnCloseClick();

 protected:
  struct THints {
    QString payee, categories, print;
  };
  // `today` decides the year of the opening range (tests give their own day).
  TChartWindow(QWidget* parent, QDate today, const char* name, const QString& caption,
               const THints& hints);

  // The first showing: the opening range, then the first fill.
  virtual void FormShow() = 0;
  // A click on Payees or Categories.
  virtual void rdPayeeClick() = 0;
  virtual void rdCategoriesClick() = 0;
  void showEvent(QShowEvent* event) override;
  // Rebuilds the chart from the controls (Redraw calls it).
  virtual void Refresh() = 0;
  void Redraw();
  // Draws the chart as shown into a chart made for printing.
  virtual void FillForPrint(QChart* chart) const = 0;
  // What the printed page names under the title: the item shown ("All
  // payees", "Payee: Shop"), then the date range.
  virtual QString PrintedItem() const = 0;
  QString PrintedSubtitle() const;
  // The panel's second row, after the radio buttons: room for more controls.
  QGridLayout* PanelGrid() const { return m_grid; }
  // The window's column: Panel2 first; the rest is the window's own.
  QVBoxLayout* Body() const { return m_body; }
  // The opening range: 1 January to 31 December of the current year.
  void SetOpeningRange();
  void FormResize();
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Goes before the dialog: no date taken as the window hides reaches it.
  std::unique_ptr<TDateRangePicker> m_dates;
  QDate m_today;
  bool m_shownOnce = false;
  QGridLayout* m_grid = nullptr;
  QVBoxLayout* m_body = nullptr;
};
