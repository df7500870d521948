// Placeholder; replaced by the real dialogs.
#include "register/uqtprompt.h"
// Shows nothing and returns a null QString, as the three requests below do, so the caller gets an
// empty answer.
QString TQtUserPrompt::ShowMessageDialog(const QString&, const QString&, const QString&, TIconKind,
                                         const QString&, const QString&, const QString&) { return {}; }
QString TQtUserPrompt::AskPassword(const QString&) { return {}; }
QString TQtUserPrompt::GetOpenFileName(const TFileDialogSpec&) { return {}; }
QString TQtUserPrompt::GetSaveFileName(const TFileDialogSpec&) { return {}; }
// Returns at once without waiting for a user.
void TQtUserPrompt::ShowBox(TBoxKind, const QString&, const QString&) {}
