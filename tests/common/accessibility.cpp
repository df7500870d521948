#include "common/accessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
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

QStringList TabCycle(QWidget* window, int maxSteps) {
  QStringList visited;
  QList<QWidget*> seen;
  QWidget* first = QApplication::focusWidget();
  if (!first) return visited;
  const auto name = [](QWidget* w) {
    return w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                     : w->objectName();
  };
  visited << name(first);
  seen << first;
  for (int i = 0; i < maxSteps; ++i) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) break;
    QTest::keyClick(focus, Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (!now || now == first || now->window() != window) break;
    visited << name(now);
    if (seen.contains(now)) break;  // a control the Tab key stays in
    seen << now;
  }
  return visited;
}

}  // namespace tw::test
