#pragma once
// What a screen reader meets in a window, read through Qt's accessibility
// interface (the same one the AT-SPI bridge serves).
#include <QString>
#include <QStringList>

class QWidget;

namespace tw::test {

// The name a screen reader reads for `w` (its own, its buddy label's, its
// caption's), "" when it has none.
QString AccessibleName(QWidget* w);

// Every control of `window` (itself included) that can take the focus and has
// no accessible name, as "objectName (class)"; empty when all are named.
// Hidden controls count too: a page or tab shown later must be named as well.
QStringList UnnamedControls(QWidget* window);

}  // namespace tw::test
