/*
 * Shows a run's progress on the bar and turns a Cancel click into a false return from Step, which
 * processes pending events so that clicks arrive.
 */
#include "ui/uprogress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>
#include <algorithm>

namespace tw::ui {

TProgressCancel::TProgressCancel(QProgressBar* bar, QAbstractButton* cancel) : m_bar(bar) {
  QObject::connect(cancel, &QAbstractButton::clicked, cancel, [this] { Cancel(); });
}

void TProgressCancel::Start(int total) {
  m_cancelled = false;
  // Qt shows a busy indicator for a range of 0 to 0, so an empty run gets 0 to 1.
  m_bar->setRange(0, std::max(1, total));
  m_bar->setValue(0);
}

bool TProgressCancel::Step(int done, int total) {
  if (total > 0 && m_bar->maximum() != total) m_bar->setMaximum(total);
  m_bar->setValue(done);
  // Repaints the window and lets Cancel be pressed.
  QApplication::processEvents(QEventLoop::AllEvents);
  return !m_cancelled;
}

std::function<bool(int, int)> TProgressCancel::Callback() {
  return [this](int done, int total) { return Step(done, total); };
}

}  // namespace tw::ui
