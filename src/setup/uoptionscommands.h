#pragma once
// Entry points of the Options menu and the new-file wizard hook, for the main
// window.
class QWidget;

// Options > Program options (Programoptions1Click). `editing` is true while
// the register mode is New or Edit: the command is then refused in the warning
// bar ("Please Save or Cancel the current transaction to change program
// options.") and returns false. Otherwise the options window is shown
// modally and true is returned; the caller then reloads its drop-down lists
// with the default account selected (ReloadLists) and the register
// (LoadRegister), so amounts appear with the decimals now in force.
bool RunProgramOptions(QWidget* parent, bool editing);

// Options > Password protection (Passwordprotectthisfile1Click). Asks for a
// new password through the prompt seam (the password dialog, with the text
// that invites Cancel to remove the protection, the password typed twice) and
// stores the answer with
// SetFilePassword: a typed text becomes the new password, an empty answer
// (Cancel, an empty box, or the dialog closed) removes it. The bar then shows
// "Password has been set", followed by "Password has been removed" when the
// file has no password now. The dialog is parented by the prompt on the
// active window, which is `parent` when called from its menu.
void RunPasswordProtection(QWidget* parent);

// Makes CreateDataFile show the new-file wizard, modal over `parent` (while
// that window exists), once the new file is made and opened. Call once when
// the main window is built.
void InstallNewFileWizard(QWidget* parent);
