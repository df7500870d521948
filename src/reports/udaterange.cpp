#include "reports/udaterange.h"

#include "ui/uwidgets.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// A date typed whole, separators and all ("15/03/2025"), lands as typed: the
// box moves on to the month by itself once the day is complete, so the "/"
// the user types next is the one already passed, not a jump over the month.
class TRangeDateBox : public tw::ui::TDateBox {
 public:
  using tw::ui::TDateBox::TDateBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString typed = event->text();
    const bool separator =
        typed == QLatin1String("/") || typed == QLatin1String(".") || typed == QLatin1String("-");
    if (separator && m_movedOn) {
      m_movedOn = false;
      event->accept();
      return;
    }
    const Section before = currentSection();
    tw::ui::TDateBox::keyPressEvent(event);
    m_movedOn = !typed.isEmpty() && typed.front().isDigit() && currentSection() != before;
  }
  void focusInEvent(QFocusEvent* event) override {
    m_movedOn = false;
    tw::ui::TDateBox::focusInEvent(event);
  }

 private:
  bool m_movedOn = false;  // the last digit completed a part and moved on
};

}  // namespace

QDateEdit* NewReportDatePicker(QWidget* parent, const char* name, const QString& hint) {
  QDateEdit* d = tw::ui::Named(new TRangeDateBox(parent), name, hint);
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  d->setCalendarPopup(true);
  d->setMinimumDate(QDate(1753, 1, 1));
  // Typed digits wait for Enter or for the focus to leave; the arrows and the
  // calendar give whole dates at once.
  d->setKeyboardTracking(false);
  return d;
}

QHBoxLayout* DateRangeRow(QLabel* fromLabel, QDateEdit* from, QLabel* toLabel, QDateEdit* to) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(fromLabel);
  row->addWidget(from);
  row->addSpacing(4);
  row->addWidget(toLabel);
  row->addWidget(to);
  return row;
}

void DisconnectChildren(QObject* window) {
  for (QObject* child : window->findChildren<QObject*>())
    QObject::disconnect(child, nullptr, window, nullptr);
}

TDateRangePicker::TDateRangePicker(QWidget* parent, const QString& fromHint, const QString& toHint)
    : m_from(NewReportDatePicker(parent, "dtFrom", fromHint)),
      m_to(NewReportDatePicker(parent, "dtTo", toHint)) {
  m_told = Range();
  connect(m_from, &QDateEdit::dateChanged, this, &TDateRangePicker::dtFromChange);
  connect(m_from, &QDateEdit::editingFinished, this, &TDateRangePicker::dtFromCloseUp);
  connect(m_to, &QDateEdit::dateChanged, this, &TDateRangePicker::dtToChange);
  connect(m_to, &QDateEdit::editingFinished, this, &TDateRangePicker::dtToCloseUp);
}

TDateRangePicker::~TDateRangePicker() {
  // The pickers stay with their parent widget until it goes; from now on
  // they tell nobody.
  if (m_from) m_from->disconnect(this);
  if (m_to) m_to->disconnect(this);
}

TDateRange TDateRangePicker::Range() const { return TDateRange{m_from->date(), m_to->date()}; }

void TDateRangePicker::SetRange(const QDate& from, const QDate& to) {
  const QSignalBlocker blockFrom(m_from.data());
  const QSignalBlocker blockTo(m_to.data());
  m_from->setDate(from);
  m_to->setDate(to);
  m_told = Range();
}

void TDateRangePicker::SetYear(int year) { SetRange(QDate(year, 1, 1), QDate(year, 12, 31)); }

void TDateRangePicker::dtFromChange() { Taken(true); }
void TDateRangePicker::dtFromCloseUp() { Taken(true); }
void TDateRangePicker::dtToChange() { Taken(false); }
void TDateRangePicker::dtToCloseUp() { Taken(false); }

void TDateRangePicker::Taken(bool fromChanged) {
  if (m_to->date() < m_from->date()) {
    QDateEdit* moved = fromChanged ? m_from : m_to;
    const QSignalBlocker block(moved);
    moved->setDate(fromChanged ? m_to->date() : m_from->date());
  }
  // Enter after a change, or leaving the box unchanged, has nothing new.
  const TDateRange now = Range();
  if (now.From == m_told.From && now.To == m_told.To) return;
  m_told = now;
  Q_EMIT RangeTaken(fromChanged);
}
