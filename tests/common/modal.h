#pragma once
// Acting inside a modal window's exec() loop, as a user would.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs `act` on the visible window of type W once the modal loop runs.
template <class W>
void WhenModal(std::function<void(W*)> act) {
  QTimer::singleShot(0, [act] {
    W* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w)
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<W*>(top); candidate && candidate->isVisible())
          w = candidate;
    if (!w) {
      ADD_FAILURE() << "no modal window of the expected kind";
      return;
    }
    act(w);
  });
}

// A left click in the middle of a widget.
inline void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
