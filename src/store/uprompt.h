#pragma once
// The one seam through which Tillwick talks to the user. The Qt implementation
// lives with the windows; tests install a scripted one that answers questions
// and records exactly what was shown.
#include <QString>
#include <QStringList>
#include <functional>

enum class TIconKind { Warning = 0, Information = 1, Question = 2 };

// The kinds of ShowUserMessage, by their numbers: the warning bar in its error
// or its confirmation look, or the message dialog as a warning or an
// information.
enum class TMessageKind {
  BarError = 0,
  Warning = 1,
  BarConfirmation = 2,
  Warning3 = 3,  // shown as Warning
  Information = 4
};

// Plain system message boxes used before the register exists.
enum class TBoxKind { Information, Warning, Critical };

struct TFileDialogSpec {
  QString title;
  QString folder;         // starting folder
  QString fileName;       // name offered at first (save dialogs); may be empty
  QString filter;         // Qt form: "Tillwick file (*.tillwick)"
  QString defaultSuffix;  // without the dot: "tillwick"
  bool confirmOverwrite = true;
};

class TUserPrompt {
 public:
  virtual ~TUserPrompt();

  // The base routes bar messages to BarSink (set by the main window) and the
  // others to ShowMessageDialog.
  virtual void ShowUserMessage(const QString& text, TMessageKind kind);
  virtual QString ShowMessageDialog(const QString& caption, const QString& message,
                                    const QString& detail, TIconKind icon,
                                    const QString& leftButton, const QString& rightButton,
                                    const QString& bottom) = 0;
  virtual bool AskYesNo(const QString& text);
  // Returns the typed text after OK, an empty text after Cancel or close.
  virtual QString AskPassword(const QString& label) = 0;
  // A new password, typed twice where the user types it; the same answers as
  // AskPassword.
  virtual QString AskNewPassword(const QString& label) { return AskPassword(label); }
  virtual QString GetOpenFileName(const TFileDialogSpec& dialog) = 0;
  virtual QString GetSaveFileName(const TFileDialogSpec& dialog) = 0;
  virtual void ShowBox(TBoxKind kind, const QString& caption, const QString& text) = 0;

  // Receives warning-bar messages (text already prefixed, the kind's number: 0 or 2).
  std::function<void(const QString& shown, int kind)> BarSink;
};

// The installed prompt; a default that only records is used when none is set.
TUserPrompt& UserPrompt();
void SetUserPrompt(TUserPrompt* prompt);  // not owned; nullptr restores the default

// True for the kinds shown in the warning bar.
bool IsBarMessage(TMessageKind kind);

// The dialog'd message routines, forwarding to the installed prompt.
void ShowUserMessage(const QString& text, TMessageKind kind);
QString ShowMessageDialog(const QString& caption, const QString& message, const QString& detail,
                          TIconKind icon, const QString& leftButton, const QString& rightButton,
                          const QString& bottom);
bool AskYesNo(const QString& text);

// The application title used as the caption of message dialogs.
QString ApplicationTitle();
