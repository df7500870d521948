#pragma once
// The Qt implementation of the user-message seam: the message dialog, the
// password dialog and the file dialogs.
#include "store/uprompt.h"

class TQtUserPrompt : public TUserPrompt {
 public:
  // The base routing, plus the exclamation sound after a message dialog.
  void ShowUserMessage(const QString& text, TMessageKind kind) override;
  QString ShowMessageDialog(const QString& caption, const QString& message, const QString& detail,
                            TIconKind icon, const QString& leftButton, const QString& rightButton,
                            const QString& bottom) override;
  QString AskPassword(const QString& label) override;
  QString AskNewPassword(const QString& label) override;
  QString GetOpenFileName(const TFileDialogSpec& dialog) override;
  QString GetSaveFileName(const TFileDialogSpec& dialog) override;
  void ShowBox(TBoxKind kind, const QString& caption, const QString& text) override;
};
