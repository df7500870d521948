/*
 * Connects the main window to the options window, the password prompt and the new-file wizard,
 * each run modally when called for.
 */
#include "setup/uoptionscommands.h"

#include "setup/uoptions.h"
#include "setup/uwizard.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/ustore.h"

#include <QPointer>
#include <QWidget>

bool RunProgramOptions(QWidget* parent, bool editing) {
  if (editing) {
    ShowUserMessage(
        QStringLiteral("Please Save or Cancel the current transaction to change program options."),
        TMessageKind::BarError);
    return false;
  }
  TfrmOptions frm(parent);
  frm.exec();
  return true;
}

void RunPasswordProtection(QWidget* /*parent*/) {
  const QString typed = UserPrompt().AskNewPassword(
      QStringLiteral("Please enter a password or press Cancel to remove password protection. "
                     "Passwords are case-sensitive."));
  // Also after Cancel: an empty answer removes the protection.
  SetFilePassword(typed);
  // Looks at the stored column instead of the typed text, so the message tells what the file
  // really holds now.
  if (ReadSetting(SettingColumn::Password).isEmpty())
    ShowUserMessage(QStringLiteral("Password has been removed"), TMessageKind::BarError);
}

void InstallNewFileWizard(QWidget* parent) {
  // The hook can outlive the main window. The QPointer turns null when that window is destroyed,
  // and the wizard then opens without a parent.
  QPointer<QWidget> owner(parent);
  DM().ShowNewFileWizard = [owner] {
    TfrmWizard frm(owner.data());
    frm.exec();
  };
}
