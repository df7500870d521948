#pragma once
// The busy cursor over work that may take more than a moment (a refill, a
// report laid out into pages): set for the length of a scope, also when the
// work fails. Scopes nest. Header-only over Qt Widgets, so the page layout
// library, which links nothing of ours, uses it too.
#include <QApplication>
#include <QCursor>

namespace tw::ui {

class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace tw::ui
