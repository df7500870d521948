#pragma once
// TDateRangePicker: the From and To date pickers of a report window, made and
// wired in one place. A date counts when it is taken (Enter, leaving the box,
// an arrow step, the calendar), never while it is being typed: only then does
// the range rule move the other picker (From after To comes back to To, To
// before From goes up to From) and RangeTaken() tell the window.
//
// A window keeps its picker as a member, so the picker and its connections go
// before the window's base class is torn down: no date taken on the way out
// (leaving the box as the window hides) reaches a half-destroyed window.
#include "engine/ureportqueries.h"

#include <QDate>
#include <QDateEdit>
#include <QObject>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QWidget;

class TDateRangePicker : public QObject {
  Q_OBJECT
 public:
  // The two pickers ("dtFrom" and "dtTo", "dd/MM/yyyy" with a calendar) are
  // made as children of `parent`.
  explicit TDateRangePicker(QWidget* parent,
                            const QString& fromHint = QStringLiteral("Select from date"),
                            const QString& toHint = QStringLiteral("Select to date"));
  ~TDateRangePicker() override;

  QDateEdit* From() const { return m_from; }
  QDateEdit* To() const { return m_to; }
  TDateRange Range() const;
  // Sets both dates without telling the window.
  void SetRange(const QDate& from, const QDate& to);
  // 1 January to 31 December of `year`, quietly.
  void SetYear(int year);

 Q_SIGNALS:
  // A date was taken and the rule applied; `fromChanged`: it was From's.
  void RangeTaken(bool fromChanged);

 private:
  void dtFromChange();
  void dtFromCloseUp();
  void dtToChange();
  void dtToCloseUp();
  void Taken(bool fromChanged);

  QPointer<QDateEdit> m_from;
  QPointer<QDateEdit> m_to;
  TDateRange m_told;  // the range RangeTaken last announced (or SetRange set)
};

// A date picker as the report windows show it: "dd/MM/yyyy" with a calendar.
QDateEdit* NewReportDatePicker(QWidget* parent, const char* name, const QString& hint);
// "From" [from] "to" [to] in a row, as the report windows lay them out.
QHBoxLayout* DateRangeRow(QLabel* fromLabel, QDateEdit* from, QLabel* toLabel, QDateEdit* to);
// Cuts every connection from `window`'s children to `window`: the first step
// of a window's destructor, so nothing its children send while they are torn
// down (a box losing the focus, a list emptied) reaches the window.
void DisconnectChildren(QObject* window);
