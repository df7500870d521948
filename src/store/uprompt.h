#pragma once
// The one seam through which Tillwick talks to the user. The Qt implementation
// lives with the windows; tests install a scripted one that answers questions
// and records exactly what was shown.
#include <QString>
#include <QStringList>
#include <functional>

enum class TIconKind { Warning = 0, Information = 1, Question = 2 };

// Plain system message boxes used before the register exists.
enum class TBoxKind { Information, Warning, Critical };

struct TFileDialogSpec {
  QString title;
  QString folder;        // starting folder
  QString fileName;      // name offered at first (save dialogs); may be empty
  QString filter;        // Qt form: "Tillwick file (*.tillwick)"
  QString defaultSuffix; // without the dot: "tillwick"
  bool confirmOverwrite = true;
};

class TUserPrompt {
 public:
  virtual ~TUserPrompt();

  // Kind 0: warning bar, error look. Kind 2: warning bar, confirmation look.
  // Kind 4: information dialog. Any other kind: warning dialog.
  // The base routes bar messages to BarSink (set by the main window) and the
  // others to ShowMessageDialog.
  virtual void ShowUserMessage(const QString& text, int kind);
  virtual QString ShowMessageDialog(const QString& caption, const QString& message,
                                    const QString& detail, TIconKind icon,
                                    const QString& leftButton, const QString& rightButton,
                                    const QString& bottom) = 0;
  virtual bool AskYesNo(const QString& text);
  // Returns the typed text after OK, an empty text after Cancel or close.
  virtual QString AskPassword(const QString& label) = 0;
  virtual QString GetOpenFileName(const TFileDialogSpec& dialog) = 0;
  virtual QString GetSaveFileName(const TFileDialogSpec& dialog) = 0;
  virtual void ShowBox(TBoxKind kind, const QString& caption, const QString& text) = 0;

  // Receives warning-bar messages (text already prefixed, kind 0 or 2).
  std::function<void(const QString& shown, int kind)> BarSink;
};

// The installed prompt; a default that only records is used when none is set.
TUserPrompt& UserPrompt();
void SetUserPrompt(TUserPrompt* prompt);  // not owned; nullptr restores the default

// The dialog'd message routines, forwarding to the installed prompt.
void ShowUserMessage(const QString& text, int kind);
QString ShowMessageDialog(const QString& caption, const QString& message, const QString& detail,
                          TIconKind icon, const QString& leftButton, const QString& rightButton,
                          const QString& bottom);
bool AskYesNo(const QString& text);

// The application title used as the caption of message dialogs.
QString ApplicationTitle();
