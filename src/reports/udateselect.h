#pragma once
// TfrmDateSelect: the date range of the totals reports (and the charts).
// From and To start on 1 January and 31 December of the current year, the
// pickers keep From <= To, and "&Preview" or "&Close" end it.
#include <QDate>
#include <QDialog>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;

class TfrmDateSelect : public QDialog {
  Q_OBJECT
 public:
  // `today` decides the year of the defaults (tests give their own day).
  explicit TfrmDateSelect(QWidget* parent = nullptr, QDate today = QDate::currentDate());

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
  void dtFromChange();
  void dtFromCloseUp();
  void dtToChange();
  void dtToCloseUp();
  void btnPreviewClick();
  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;  // Escape and the window's close: cancelled

 private:
  QDate m_today;
  bool m_cancelled = true;
  bool m_activated = false;
};

// A date picker as the report windows show it: "dd/MM/yyyy" with a calendar.
QDateEdit* NewReportDatePicker(QWidget* parent, const char* name, const QString& hint);
// "From" [from] "to" [to] in a row, as the report windows lay them out.
QHBoxLayout* DateRangeRow(QLabel* fromLabel, QDateEdit* from, QLabel* toLabel, QDateEdit* to);
// The pickers' range rule: moves `from` back to `to` when `to` is before it
// (the From picker changed), or `to` up to `from` (the To picker changed).
// True when a picker moved.
bool KeepFromNotAfterTo(QDateEdit* from, QDateEdit* to, bool fromChanged);
