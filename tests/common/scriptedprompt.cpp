/*
 * Plays the user in tests: each call is recorded in `shown`, and questions are answered from the
 * front of their queues. The object installs itself as the current prompt when made and withdraws
 * when destroyed. ShowUserMessage also runs the base class, which may come back through
 * ShowMessageDialog; m_inUserMessage ties those two records together.
 */
#include "common/scriptedprompt.h"

TScriptedPrompt::TScriptedPrompt() {
  m_previous = &UserPrompt();
  SetUserPrompt(this);
}

TScriptedPrompt::~TScriptedPrompt() {
  // Withdraws only while still the current prompt, so one installed later stays in place.
  if (&UserPrompt() == this) SetUserPrompt(nullptr);
}

QStringList TScriptedPrompt::Texts() const {
  QStringList out;
  // A message of kind 0 that opens a dialog leaves two records, a Message and a Dialog, both of
  // kind 0; the Dialog is skipped. A dialog asked for directly has kind -1 and is listed.
  for (const auto& s : shown)
    if (!s.text.isEmpty() && !(s.what == TShownMessage::Dialog && s.kind >= 0)) out << s.text;
  return out;
}

QStringList TScriptedPrompt::BarTexts(int kind) const {
  QStringList out;
  for (const auto& s : shown)
    if (s.what == TShownMessage::Message && s.kind == kind) out << s.text;
  return out;
}

void TScriptedPrompt::ShowUserMessage(const QString& text, TMessageKind kind) {
  TShownMessage m{
      TShownMessage::Message, static_cast<int>(kind), {}, text, {}, TIconKind::Warning, {}, {}, {}};
  // Must be recorded before the base class runs, because a dialog opened from there takes its kind
  // from shown.back().
  shown.push_back(m);
  m_inUserMessage = true;
  TUserPrompt::ShowUserMessage(text, kind);
  m_inUserMessage = false;
}

QString TScriptedPrompt::ShowMessageDialog(const QString& caption, const QString& message,
                                           const QString& detail, TIconKind icon,
                                           const QString& leftButton, const QString& rightButton,
                                           const QString& bottom) {
  // A dialog opened for ShowUserMessage is recorded with the message's kind so
  // Texts() lists the message once.
  TShownMessage m{TShownMessage::Dialog,
                  m_inUserMessage ? shown.back().kind : -1,
                  caption,
                  message,
                  detail,
                  icon,
                  leftButton,
                  rightButton,
                  bottom};
  shown.push_back(m);
  // The answer is not compared with the button captions, so a misspelt one is returned as it is.
  QString answer = defaultDialogAnswer;
  if (!dialogAnswers.empty()) {
    answer = dialogAnswers.front();
    dialogAnswers.pop_front();
  }
  return answer;
}

QString TScriptedPrompt::AskPassword(const QString& label) {
  // The label is kept only here; the record in `shown` has no text, so Texts() leaves it out.
  passwordLabels << label;
  shown.push_back({TShownMessage::Password, -1, {}, {}, {}, TIconKind::Question, {}, {}, {}});
  if (passwords.empty()) return QString();
  QString p = passwords.front();
  passwords.pop_front();
  return p;
}

QString TScriptedPrompt::GetOpenFileName(const TFileDialogSpec& dialog) {
  // The full dialog description is kept here, while `shown` gets just the title, as its caption.
  fileDialogs.push_back(dialog);
  shown.push_back(
      {TShownMessage::OpenFile, -1, dialog.title, {}, {}, TIconKind::Question, {}, {}, {}});
  if (openFiles.empty()) return QString();
  QString f = openFiles.front();
  openFiles.pop_front();
  return f;
}

QString TScriptedPrompt::GetSaveFileName(const TFileDialogSpec& dialog) {
  fileDialogs.push_back(dialog);
  shown.push_back(
      {TShownMessage::SaveFile, -1, dialog.title, {}, {}, TIconKind::Question, {}, {}, {}});
  if (saveFiles.empty()) return QString();
  QString f = saveFiles.front();
  saveFiles.pop_front();
  return f;
}

// `kind` holds a TBoxKind number here, not a message kind. Texts() still lists the box, since it
// filters by kind only for dialogs.
void TScriptedPrompt::ShowBox(TBoxKind kind, const QString& caption, const QString& text) {
  shown.push_back({TShownMessage::Box,
                   static_cast<int>(kind),
                   caption,
                   text,
                   {},
                   TIconKind::Warning,
                   {},
                   {},
                   {}});
}
