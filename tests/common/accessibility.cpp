#include "common/accessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAbstractScrollArea>
#include <QWidget>

namespace tw::test {

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name).trimmed() : QString();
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
    // Another window (a drop-down's popup too) is walked on its own.
    if (w->window() != window) continue;
    // The focus goes to the proxy (a date box's inner edit), which is walked itself.
    if (w->focusProxy()) continue;
    if (AccessibleName(w).isEmpty())
      unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                               QLatin1String(w->metaObject()->className()));
  }
  return unnamed;
}

}  // namespace tw::test
