#pragma once
// The calendar of a date picker by keys: F4 or Alt+Down opens it, as they open
// a drop-down list (Qt's date box opens it only for a click on its arrow).
// There the arrows move the day, Enter takes it and Escape leaves it.
#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace tw::reports {

class TCalendarKey : public QObject {
 public:
  explicit TCalendarKey(QDateEdit* picker) : QObject(picker), m_picker(picker) {
    picker->installEventFilter(this);
  }

  // True for the keys that open the calendar.
  static bool Opens(const QKeyEvent* key) {
    return (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) ||
           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
  }

  // Opens the calendar as a click on the picker's arrow does.
  void Open() {
    if (!m_picker->calendarPopup() || m_picker->isReadOnly()) return;
    QStyleOptionComboBox option;
    option.initFrom(m_picker);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPointF at =
        m_picker->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, m_picker)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, at, m_picker->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_picker, &press);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_picker && event->type() == QEvent::KeyPress &&
        Opens(static_cast<QKeyEvent*>(event))) {
      Open();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QDateEdit* m_picker;
};

}  // namespace tw::reports
