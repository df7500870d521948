#pragma once
// TfrmDateSelect: the date range of the totals reports (and the charts).
// From and To start on 1 January and 31 December of the current year, the
// pickers keep From <= To, and "&Preview" or "&Close" end it.
#include "reports/udaterange.h"

#include <QDate>
#include <QDialog>
#include <memory>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;

class TfrmDateSelect : public QDialog {
  Q_OBJECT
 public:
  // `today` decides the year of the defaults (tests give their own day).
  explicit TfrmDateSelect(QWidget* parent = nullptr, QDate today = QDate::currentDate());
  ~TfrmDateSelect() override;

  // The result, read after the dialog has closed.
  QDate From() const;
  QDate To() const;
  bool Cancelled() const { return m_cancelled; }

  QLabel* Label7 = nullptr;
  QLabel* Label5 = nullptr;
  QDateEdit* dtFrom = nullptr;
  QLabel* Label6 = nullptr;
  QDateEdit* dtTo = nullptr;
  QPushButton* btnPreview = nullptr;
  QPushButton* btnClose = nullptr;

 public Q_SLOTS:
  void FormActivate();
  void btnPreviewClick();
  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;  // Escape and the window's close: cancelled

 private:
  std::unique_ptr<TDateRangePicker> m_dates;  // goes before the dialog
  QDate m_today;
  bool m_cancelled = true;
  bool m_activated = false;
};
