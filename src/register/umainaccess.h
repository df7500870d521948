#pragma once
// TMainAccess: what a keyboard user and a screen reader need of the main
// window: accessible names and buddies, the account and month shortcuts with
// the "Go to Month" box, the entry panel's mnemonics ahead of the menu bar's,
// and the focus rule (never nowhere). Controls are found by objectName, so the
// window's own construction stays as it is.
#include <QObject>

class QWidget;
class TfrmMain;

class TMainAccess : public QObject {
 public:
  // Sets it all up on `window` once its controls are built; a child of it.
  explicit TMainAccess(TfrmMain* window);

  // The focus after a command that leaves it nowhere: the panel's payee box
  // during an entry, else the grid when it shows, else the account box.
  void FocusRegister();
  // FocusRegister when the focus is nowhere in the window, or `before` (the
  // control that had it) went away.
  void KeepFocus(QWidget* before = nullptr);

 private:
  TfrmMain* m_window;
};
