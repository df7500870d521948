/*
 * Puts the program's prompts on screen as dialogs and hands back the answer, where there is one,
 * as a string. The open and save calls share one helper and differ in its accept mode; the two
 * password calls share one dialog class and differ in whether it asks twice. The dialogs built
 * here take the active window as parent and live for a single call.
 */
#include "ui/uqtprompt.h"

#include "ui/uvistadlg.h"
#include "ui/upassword.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
QString RunFileDialog(const TFileDialogSpec& dialog, QFileDialog::AcceptMode mode) {
  QFileDialog dlg(QApplication::activeWindow(), dialog.title, dialog.folder, dialog.filter);
  dlg.setAcceptMode(mode);
  // Opening accepts one file that exists; saving also accepts a name not yet on disk.
  dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
  if (!dialog.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(dialog.defaultSuffix);
  if (!dialog.fileName.isEmpty()) dlg.selectFile(dialog.fileName);
  // The option is the opposite of the spec's field: confirmOverwrite true switches
  // DontConfirmOverwrite off.
  if (mode == QFileDialog::AcceptSave)
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !dialog.confirmOverwrite);
  // Cancelling gives a null string, so an empty result means no file was chosen.
  if (dlg.exec() != QDialog::Accepted) return QString();
  const QStringList files = dlg.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}
}  // namespace

void TQtUserPrompt::ShowUserMessage(const QString& text, TMessageKind kind) {
  TUserPrompt::ShowUserMessage(text, kind);
  // Bar messages stay silent; the other kinds beep once the base call has returned.
  if (!IsBarMessage(kind)) QApplication::beep();
}

QString TQtUserPrompt::ShowMessageDialog(const QString& caption, const QString& message,
                                         const QString& detail, TIconKind icon,
                                         const QString& leftButton, const QString& rightButton,
                                         const QString& bottom) {
  return TfrmVistaDlg::Execute(caption, message, detail, icon, leftButton, rightButton, bottom);
}

QString TQtUserPrompt::AskPassword(const QString& label) {
  TfrmPassword dlg(QApplication::activeWindow());
  if (!label.isEmpty()) dlg.SetMessage(label);
  return dlg.Execute();
}

QString TQtUserPrompt::AskNewPassword(const QString& label) {
  TfrmPassword dlg(QApplication::activeWindow());
  if (!label.isEmpty()) dlg.SetMessage(label);
  dlg.AskTwice();
  return dlg.Execute();
}

QString TQtUserPrompt::GetOpenFileName(const TFileDialogSpec& dialog) {
  return RunFileDialog(dialog, QFileDialog::AcceptOpen);
}

QString TQtUserPrompt::GetSaveFileName(const TFileDialogSpec& dialog) {
  return RunFileDialog(dialog, QFileDialog::AcceptSave);
}

void TQtUserPrompt::ShowBox(TBoxKind kind, const QString& caption, const QString& text) {
  QMessageBox::Icon icon = QMessageBox::Warning;
  switch (kind) {
    case TBoxKind::Information:
      icon = QMessageBox::Information;
      break;
    case TBoxKind::Warning:
      icon = QMessageBox::Warning;
      break;
    case TBoxKind::Critical:
      icon = QMessageBox::Critical;
      break;
  }
  QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
  // Plain text keeps Qt from reading tag-like parts of a message as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
