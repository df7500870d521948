#include "common/accessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tw::test {

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  if (!iface) return QString();
  // On Linux a drop-down list's name is its value and its label comes by the
  // "labelled by" relation, which a screen reader reads first; so for every
  // control the labelling label's text counts before the name.
  for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
    // A label beside it (a group box around it names every box alike: no).
    if (!label || label->role() != QAccessible::StaticText) continue;
    const QString text = label->text(QAccessible::Name).trimmed();
    if (!text.isEmpty()) return text;
  }
  return iface->text(QAccessible::Name).trimmed();
}

QStringList UnnamedControls(QWidget* window) {
  QList<QWidget*> all = window->findChildren<QWidget*>();
  all.prepend(window);
  QStringList unnamed;
  for (QWidget* w : all) {
    if (w->focusPolicy() == Qt::NoFocus) continue;
    // A scroll area's viewport and bars belong to the area, which is named.
    if (qobject_cast<QAbstractScrollArea*>(w->parentWidget()) && w != window) {
      auto* area = static_cast<QAbstractScrollArea*>(w->parentWidget());
      if (w == area->viewport()) continue;
    }
    if (w->window() != window) continue;  // another window (a list's popup), walked on its own
    // The inner box of a date box or editable list takes no focus of its own:
    // its owner, which the reader names, is checked instead.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
        qobject_cast<QComboBox*>(w->parentWidget()))
      continue;
    if (w->focusProxy() && !qobject_cast<QAbstractSpinBox*>(w) && !qobject_cast<QComboBox*>(w))
      continue;
    if (AccessibleName(w).isEmpty())
      unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                               QLatin1String(w->metaObject()->className()));
  }
  return unnamed;
}

QString TabStopName(QWidget* w) {
  if (w->objectName().isEmpty()) return QLatin1String(w->metaObject()->className());
  auto* b = qobject_cast<QAbstractButton*>(w);
  if (!b) return w->objectName();
  QList<QAbstractButton*> members;
  if (b->group() && b->group()->exclusive())
    members = b->group()->buttons();
  else if (b->autoExclusive() && b->parentWidget())
    for (QAbstractButton* s :
         b->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
      if (s->autoExclusive()) members << s;
  if (members.size() < 2) return w->objectName();
  QStringList names;
  for (QAbstractButton* m : members) names << m->objectName();
  return names.join(u'|');
}

QStringList TabCycle(QWidget* window, int maxSteps) {
  // The application's focus, so a Tab that leaves the window is seen; the
  // window's own while it is not the active one.
  const auto focus = [window] {
    QWidget* f = QApplication::focusWidget();
    return f ? f : window->focusWidget();
  };
  QStringList visited;
  QList<QWidget*> seen;
  QWidget* first = focus();
  if (!first) return visited;
  visited << TabStopName(first);
  seen << first;
  for (int i = 0; i < maxSteps; ++i) {
    QTest::keyClick(focus(), Qt::Key_Tab);
    QWidget* now = focus();
    if (!now || now == first || now->window() != window) break;
    visited << TabStopName(now);
    if (seen.contains(now)) break;  // a control the Tab key stays in
    seen << now;
  }
  return visited;
}

}  // namespace tw::test
