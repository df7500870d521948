#pragma once
// A window driven by the keyboard alone and read by a screen reader: the Tab
// chain as a user walks it, the mnemonics a window shows, what a reader would
// miss, and a dark palette. Header-only (Qt and GoogleTest) over
// accessibility.h, for every test binary that compiles accessibility.cpp in.
#include "common/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <span>

namespace tw::test {

// Shows `window` and makes it the active one, so keys reach it as typed.
inline bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowActive(window);
}

// The names of the controls Tab visits from `first`, in order, until the focus
// comes back to `first` (or leaves the window, or stays in one control).
inline QStringList TabChain(QWidget* window, QWidget* first) {
  first->setFocus(Qt::TabFocusReason);
  return TabCycle(window, 50);
}

// The Tab stops of `window` (controls shown, enabled, taking the focus by
// Tab; not proxies), sorted, named as TabStopName does, each group once.
inline QStringList TabStops(QWidget* window) {
  QStringList stops;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled()) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
    if (!stops.contains(TabStopName(w))) stops << TabStopName(w);
  }
  stops.sort();
  return stops;
}

// Every mnemonic letter shown in `window` (labels, buttons, group boxes), as
// "X: text"; a letter that appears twice is a clash.
inline QStringList Mnemonics(QWidget* window) {
  QStringList found;
  const auto add = [&found](const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty()) found << key.toString() + QStringLiteral(": ") + text;
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window) continue;
    if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) add(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
  }
  return found;
}

// The letters of Mnemonics() that appear more than once.
inline QStringList MnemonicClashes(QWidget* window) {
  QStringList keys, clashes;
  for (const QString& m : Mnemonics(window)) {
    const QString key = m.section(QStringLiteral(": "), 0, 0);
    if (keys.contains(key)) clashes << m;
    keys << key;
  }
  return clashes;
}

// What a screen reader would miss in `window`: controls without a name, names
// holding a mnemonic's "&", combo boxes without a label (their name is their
// value), mnemonic letters used twice. Empty when there is nothing.
inline QStringList ReaderFaults(QWidget* window) {
  QStringList faults;
  for (const QString& c : UnnamedControls(window)) faults << QStringLiteral("no name: ") + c;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->focusPolicy() == Qt::NoFocus || control->window() != window) continue;
    if (AccessibleName(control).contains(u'&'))
      faults << QStringLiteral("\"&\" in the name: ") + control->objectName();
    if (qobject_cast<QComboBox*>(control) &&
        QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label).isEmpty())
      faults << QStringLiteral("no label: ") + control->objectName();
  }
  for (const QString& m : MnemonicClashes(window)) faults << QStringLiteral("twice: ") + m;
  return faults;
}

// A window of a folder's set, made afresh for each check.
struct TWindowCase {
  const char* what;
  std::function<QWidget*()> make;
};

// Each window of `windows` (shown and active first when `show`) has nothing
// a screen reader would miss (ReaderFaults).
inline void ExpectNoReaderFaults(std::span<const TWindowCase> windows, bool show) {
  for (const TWindowCase& c : windows) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWidget> w(c.make());
    if (show) {
      ASSERT_TRUE(ShowActive(w.get()));
    }
    EXPECT_EQ(ReaderFaults(w.get()), QStringList()) << c.what;
  }
}

// Tab from the first control of `chain` visits `chain` in order and comes
// back, and `chain` holds every Tab stop of the window once.
inline void ExpectTabChain(QWidget* window, const QStringList& chain) {
  QWidget* first = window->findChild<QWidget*>(chain.value(0));
  ASSERT_TRUE(first) << chain.value(0).toStdString();
  const QStringList walked = TabChain(window, first);
  EXPECT_EQ(walked, chain);
  QStringList visited = walked;
  visited.sort();
  EXPECT_EQ(visited, TabStops(window));
}

// A dark palette, as a desktop's dark theme gives one.
inline QPalette DarkPalette() {
  QPalette p;
  const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::black);
  p.setColor(QPalette::Link, QColor(110, 170, 255));
  return p;
}

// Sets the application's palette for as long as it lives.
class TAppPalette {
 public:
  explicit TAppPalette(const QPalette& palette) : m_old(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~TAppPalette() { QApplication::setPalette(m_old); }
  TAppPalette(const TAppPalette&) = delete;
  TAppPalette& operator=(const TAppPalette&) = delete;

 private:
  QPalette m_old;
};

}  // namespace tw::test
