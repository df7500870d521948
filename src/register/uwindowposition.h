#pragma once
// The main window's place, size and state, kept in the settings file per
// screen size.
class QWidget;

class TWindowPosition {
 public:
  // Puts `window` where it was left; nothing changes when a value is missing.
  static void Read(QWidget& window);
  // Stores where `window` is; a failed write is shown with its reason.
  static void Write(const QWidget& window);
};
