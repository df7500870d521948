#pragma once
// The progress bar and Cancel button of a window's long work (an import's
// reading or storing): the work reports through Step, which moves the bar and
// lets the window answer (repaint, Cancel, Escape); once Cancel is asked,
// Step returns false and the work stops.
#include <functional>

class QAbstractButton;
class QProgressBar;

namespace tw::ui {

class TProgressCancel {
 public:
  // Cancel's clicks ask the running work to stop.
  TProgressCancel(QProgressBar* bar, QAbstractButton* cancel);

  // A new run: no Cancel asked yet, the bar at 0 of `total`.
  void Start(int total);
  // `done` of `total`; false once Cancel was asked.
  bool Step(int done, int total);
  // What the work calls with its progress.
  std::function<bool(int done, int total)> Callback();
  void Cancel() { m_cancelled = true; }
  bool Cancelled() const { return m_cancelled; }

 private:
  QProgressBar* m_bar;
  bool m_cancelled = false;
};

}  // namespace tw::ui
