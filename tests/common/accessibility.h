#pragma once
// What a screen reader meets in a window, read through Qt's accessibility
// interface (the same one the AT-SPI bridge serves).
#include <QString>
#include <QStringList>

class QWidget;

namespace tw::test {

// The name a screen reader reads for `w`: the text of the label it is
// labelled by (its buddy), else its own name (its caption, its group box's
// title); "" when it has none.
QString AccessibleName(QWidget* w);

// Every control of `window` (itself included) that can take the focus and has
// no accessible name, as "objectName (class)"; empty when all are named.
// Hidden controls count too: a page or tab shown later must be named as well.
QStringList UnnamedControls(QWidget* window);

// A control's name in a Tab walk: its objectName (its class when it has
// none), or for the buttons of an exclusive group (one Tab stop, the arrows
// move within) all their names joined with "|".
QString TabStopName(QWidget* w);

// Presses Tab from the focused control of the (active) `window` until the
// focus comes back to where it began (or `maxSteps` presses), and returns
// the names (TabStopName) in the order the focus visited them, the first
// included. The walk ends when the focus leaves the window; a name seen twice
// before the cycle closes means a control Tab cannot leave.
QStringList TabCycle(QWidget* window, int maxSteps = 100);

}  // namespace tw::test
