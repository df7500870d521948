#pragma once
#include "common/qtprint.h"
// A user who answers from a script and remembers everything shown to them.
// Installed with SetUserPrompt for the length of a test; warning-bar messages
// still reach the real bar (BarSink) when a main window is present.
#include "store/uprompt.h"

#include <QString>
#include <deque>
#include <vector>

struct TShownMessage {
  enum Kind { Message, Dialog, Box, Password, OpenFile, SaveFile } what;
  int kind = -1;  // ShowUserMessage kind, or -1
  QString caption;
  QString text;  // message text as passed (without the two leading blanks)
  QString detail;
  TIconKind icon = TIconKind::Warning;
  QString left, right, bottom;
};

// Tests write message kinds as their numbers.
inline void ShowUserMessage(const QString& text, int kind) {
  ShowUserMessage(text, static_cast<TMessageKind>(kind));
}

class TScriptedPrompt : public TUserPrompt {
 public:
  TScriptedPrompt();
  ~TScriptedPrompt() override;

  // Answers, taken in order; when a queue is empty the default is used.
  std::deque<QString> dialogAnswers;  // button captions ("Yes", "No", "Continue", ...)
  QString defaultDialogAnswer;        // empty: the dialog was closed without a button
  std::deque<QString> passwords;      // for AskPassword; empty queue answers ""
  std::deque<QString> openFiles;      // for GetOpenFileName; empty queue answers ""
  std::deque<QString> saveFiles;      // for GetSaveFileName
  // Queue a Yes/No answer (a convenience over dialogAnswers).
  void AnswerYes() { dialogAnswers.push_back(QStringLiteral("Yes")); }
  void AnswerNo() { dialogAnswers.push_back(QStringLiteral("No")); }

  std::vector<TShownMessage> shown;
  std::vector<TFileDialogSpec> fileDialogs;
  QStringList passwordLabels;

  // Every text shown through any channel, in order (message texts without the leading blanks).
  QStringList Texts() const;
  bool Saw(const QString& text) const { return Texts().contains(text); }
  // Texts of warning-bar messages of the given kind (0 error, 2 confirmation), in order.
  QStringList BarTexts(int kind) const;
  void Clear() {
    shown.clear();
    fileDialogs.clear();
    passwordLabels.clear();
  }

  void ShowUserMessage(const QString& text, TMessageKind kind) override;
  QString ShowMessageDialog(const QString& caption, const QString& message, const QString& detail,
                            TIconKind icon, const QString& leftButton, const QString& rightButton,
                            const QString& bottom) override;
  QString AskPassword(const QString& label) override;
  QString GetOpenFileName(const TFileDialogSpec& dialog) override;
  QString GetSaveFileName(const TFileDialogSpec& dialog) override;
  void ShowBox(TBoxKind kind, const QString& caption, const QString& text) override;

 private:
  bool m_inUserMessage = false;
  TUserPrompt* m_previous = nullptr;
};
