#pragma once
// Acting inside a modal window's exec() loop, as a user would.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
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

// Runs `act` on the first visible top-level window of type W, polling for it
// (the window may come after other work that hands events on).
template <class W>
void WhenShown(std::function<void(W*)> act, int ms = 20000) {
  auto* timer = new QTimer;
  auto left = std::make_shared<int>(ms / 20);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act, left] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(w);
        return;
      }
    if (--*left <= 0) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no window of the expected kind";
    }
  });
  timer->start();
}

// A left click in the middle of a widget.
inline void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
