/*
 * Opens, creates, switches, backs up and restores the data file, and keeps the recent-files menu
 * in step. The file in use is held as a path in m_currentDataFile beside the connection in DM(),
 * and the methods change both together. A switch first stores the settings of the file being left,
 * then tries the new one, and on refusal goes back through AfterRefusedOpen. At start there is
 * nothing to go back to, so a refusal ends the program through StartOpenFailed. The window is
 * reached only through the callbacks in m_host, which report that a file was opened or closed or
 * that the program must end.
 */
#include "register/ufilecommands.h"

#include "register/ubackupops.h"
#include "engine/ulookups.h"
#include "register/ufilenotfound.h"
#include "register/umainapp.h"
#include "store/ubackup.h"
#include "store/uclock.h"
#include "store/udatamodule.h"
#include "store/ufilelock.h"
#include "store/uinstallpaths.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "store/ustore.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <algorithm>
#include <utility>

namespace {

const QString kDefaults = QStringLiteral("defaults");
const QString kLastOpened = QStringLiteral("last_opened_db");
const QString kDigits = QStringLiteral("digits");
constexpr int kMaxRecentFiles = 5;

// The default suffix completes a name typed without one: "book" is saved as "book.tillwick", or as
// "book.tillwick.zip" for a backup. The automatic backups end in ".before_startup.zip" and
// ".before_close.zip", so the backup filter does not list them; RestoreAtStartup and
// RestoreAsLastClose find those by name.
TFileDialogSpec FileDialog(const QString& title, const QString& folder, bool save, bool backup) {
  TFileDialogSpec dialog;
  dialog.title = title;
  dialog.folder = folder;
  dialog.filter = backup ? QStringLiteral("Tillwick Backup file (*.tillwick.zip)")
                         : QStringLiteral("Tillwick file (*.tillwick)");
  dialog.defaultSuffix = backup ? QStringLiteral("tillwick.zip") : QStringLiteral("tillwick");
  dialog.confirmOverwrite = save;
  return dialog;
}

TFileDialogSpec DataFileDialog(const QString& title, const QString& folder, bool save) {
  return FileDialog(title, folder, save, false);
}

TFileDialogSpec BackupFileDialog(const QString& title, const QString& folder, bool save) {
  return FileDialog(title, folder, save, true);
}

// The backup folder, made when missing. True when it had to be made.
bool EnsureBackupFolder(QString* folder) {
  *folder = BackupFolder();
  // False means the folder was already there, not that something failed. Open uses the result to
  // wait only after the folder was newly made.
  if (QDir(*folder).exists()) return false;
  QDir().mkpath(*folder);
  return true;
}

// QSettings cannot be copied or moved, so this has to return a freshly built object directly;
// putting it in a named local first would not compile. The native format means the registry on
// Windows and a settings file on other systems, apart from the ini file that WriteIniOrWarn uses.
QSettings RecentFilesStore() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tillwick"),
                   QStringLiteral("Tillwick"));
}

// The compaction is the check that a file is a sound database; a refusal with
// words of its own (a newer file) shows them instead of the general text.
bool CompactsSoundly(const QString& name, bool ownWords) {
  // The false leaves out the whole integrity check that Validate asks for with true.
  const TCompactResult compacted = CompactDataFileChecked(name, false);
  if (compacted.ok) return true;
  // With ownWords false, or when the fault has no text of its own, this stays empty and the
  // general message with the reason is shown instead.
  const QString own = ownWords ? OpenRefusalText(compacted.fault) : QString();
  ShowUserMessage(
      !own.isEmpty() ? own
                     : QStringLiteral("File cannot be opened. Please check file and try again.\n") +
                           compacted.reason,
      TMessageKind::Warning3);
  return false;
}

}  // namespace

void WarnSettingsNotWritten(const QString& reason) {
  QString text = QStringLiteral("Could not write to settings file");
  if (!reason.isEmpty()) text += QStringLiteral(": ") + reason;
  ShowUserMessage(text, TMessageKind::Warning);
}

// A failed write is only reported. There is no result, so callers carry on as if it had worked.
void WriteIniOrWarn(const QString& section, const QString& key, const QString& value) {
  QString reason;
  if (!WriteIniValue(section, key, value, InstallationFolder(), &reason))
    WarnSettingsNotWritten(reason);
}

// The window is also the QObject parent, so Qt deletes this object together with it. The recent
// menu is only pointed to and must outlive every rebuild.
TFileCommands::TFileCommands(QWidget* window, QMenu* recent, THost host)
    : QObject(window), m_window(window), m_recentMenu(recent), m_host(std::move(host)) {
  setObjectName(QStringLiteral("FileCommands"));
}

// ---------------------------------------------------------------- start-up

bool TFileCommands::OpenAtStart() {
  TMyDataModule& dm = DM();
  const QString folder = InstallationFolder();
  m_currentDataFile = ReadIniValue(kDefaults, kLastOpened, folder);
  const QString digits = ReadIniValue(kDefaults, kDigits, folder);
  // A missing or unreadable setting gives no value, and the digits DM() already has stay in force.
  if (const auto d = DigitsFromSetting(digits)) dm.SetDigits(*d);

  // A file given for this start goes first. If it is refused, m_currentDataFile still holds the
  // last opened path read above, and the usual start goes on from that.
  if (OpenStartFile()) return true;
  // An empty path counts as not existing too, so a first start, or one after a wrong password,
  // leads to the question below.
  if (!QFileInfo::exists(m_currentDataFile)) {
    switch (TfrmFileNotFound::Execute(m_window)) {
      case TFileNotFoundChoice::Exit:
        m_host.end();
        return false;
      case TFileNotFoundChoice::Open: {
        QString start;
        EnsureBackupFolder(&start);
        const QString name = UserPrompt().GetOpenFileName(
            DataFileDialog(QStringLiteral("Open a Tillwick file ..."), start, false));
        if (name.isEmpty()) {
          UserPrompt().ShowBox(
              TBoxKind::Warning, ApplicationTitle(),
              QStringLiteral("You need to create/open a filename. Tillwick will now exit"));
          m_host.end();
          return false;
        }
        // Set before the open is tried; StartOpenFailed clears it again on refusal.
        m_currentDataFile = name;
        TOpenFailure why;
        if (!OpenDataFile(name, &why)) {
          StartOpenFailed(name, why);
          return false;
        }
        break;
      }
      case TFileNotFoundChoice::New:
        // New builds the file from the template folder, so a missing template is caught here
        // before the user is asked for a name.
        if (!QFileInfo::exists(QDir(TemplateFolder()).filePath(QStringLiteral("tillbase.data")))) {
          UserPrompt().ShowBox(
              TBoxKind::Critical, ApplicationTitle(),
              QStringLiteral(
                  "A problem has occured, files could not be created. Please notify support."));
          m_host.end();
          return false;
        }
        // New returns nothing. Whether it made a file shows in dm.Connected() at the end: after a
        // cancelled dialog there is no connection and the default data file is opened.
        New();
        break;
    }
  } else {
    TOpenFailure why;
    if (!OpenDataFile(m_currentDataFile, &why)) {
      StartOpenFailed(m_currentDataFile, why);
      return false;
    }
  }
  // No file chosen (the new file was not made): the default data file, opened
  // like any other, becomes the current one.
  return dm.Connected() || OpenDefaultDataFile();
}

bool TFileCommands::OpenDefaultDataFile() {
  m_currentDataFile = QDir(DataFolder()).filePath(QStringLiteral("default.tillwick"));
  TOpenFailure why;
  if (OpenDataFile(m_currentDataFile, &why)) return true;
  StartOpenFailed(m_currentDataFile, why);
  return false;
}

// Ends a start whose data file was refused. The caller must return false straight after, because
// m_host.end() has been called and no file is current.
void TFileCommands::StartOpenFailed(const QString& refused, const TOpenFailure& why) {
  const QString path = refused;  // may be m_currentDataFile itself
  // Nothing of the refused file may be read, not even through a reconnect.
  DM().ForgetTrustedPath();
  // With the path empty, LeaveFile does nothing on the way out, so it cannot overwrite the
  // last_opened_db value settled below.
  m_currentDataFile.clear();
  if (why.fault == TDataFileFault::WrongPassword) {
    UserPrompt().ShowBox(TBoxKind::Warning, ApplicationTitle(), QStringLiteral("Wrong Password"));
    // The emptied setting makes the next start ask which file to use instead of asking for the
    // same password again.
    WriteIniOrWarn(kDefaults, kLastOpened, QString());
  } else {
    // Held, damaged, not a book, newer: last_opened_db stays, so the next
    // start tries the same file again.
    UserPrompt().ShowBox(
        TBoxKind::Warning, ApplicationTitle(),
        QDir::toNativeSeparators(path) + QStringLiteral("\n") + why.message +
            (why.fault == TDataFileFault::Damaged ? DamagedBookAdvice() : QString()) +
            QStringLiteral("\nTillwick will now exit."));
  }
  m_host.end();
}

bool TFileCommands::OpenStartFile() {
  // Taking the path out empties m_startFile, so it is tried once only.
  const QString path = std::exchange(m_startFile, QString());
  // The order matters: existence, folder and lock are checked before the compaction, which needs a
  // real file that nobody else holds. Each check shows its own message when it fails.
  if (path.isEmpty() || !CheckOutsideFile(path) || !CompactsSoundly(path, false)) return false;
  // Nothing is open yet: a refusal leaves the usual start to go on.
  if (!OpenDataFile(path)) return false;
  m_currentDataFile = path;
  AddRecentFile(path);
  return true;
}

void TFileCommands::BackupAtStart() {
  // The suffix is added to the full name, so "book.tillwick" gives
  // "book.tillwick.before_startup.zip" in the same folder. RestoreAtStartup builds the same name,
  // so the two suffixes must stay equal.
  if (DM().AutoBackup())
    BackupDataFile(m_currentDataFile, m_currentDataFile + QStringLiteral(".before_startup.zip"));
}

// ---------------------------------------------------------------- leaving a file

void TFileCommands::SaveLastUseSettings() {
  // The account number goes through the open data file, so it is skipped without a connection. The
  // two ini values below are written either way.
  if (!m_currentDataFile.isEmpty() && DM().Connected()) {
    // Reported; the settings file is still written and the caller goes on.
    ReportErrors(
        [this] { WriteSettingNumber(SettingColumn::DefaultAccountId, m_host.accountId()); });
  }
  // Records the path current at this moment. Callers that switch files call this before changing
  // m_currentDataFile, so it is the file being left that is written; the new one is recorded at
  // the next call.
  WriteIniOrWarn(kDefaults, kLastOpened, m_currentDataFile);
  WriteIniOrWarn(kDefaults, kDigits, QString::number(DM().Digits()));
}

void TFileCommands::LeaveFile() {
  // With no file open nothing is written, and last_opened_db keeps its earlier value.
  if (!m_currentDataFile.isEmpty()) {
    SaveLastUseSettings();
    if (DM().AutoBackup())
      BackupDataFile(m_currentDataFile, m_currentDataFile + QStringLiteral(".before_close.zip"));
    WaitWithMessages(500);
    // Leftovers of killed work; the ones in use stay and are logged.
    RemoveWorkFiles(m_currentDataFile);
  }
}

// ---------------------------------------------------------------- File menu

bool TFileCommands::RefusedWhileEditing() const {
  // True means refused and already reported, so callers just return.
  if (m_host.browsing()) return false;
  ShowUserMessage(
      QStringLiteral("You must cancel an editing of transactions before opening a new file"),
      TMessageKind::BarError);
  return true;
}

// Puts the previous file back in use after another was refused. When that file is empty or gone,
// only the path is put back and no connection is made.
void TFileCommands::AfterRefusedOpen(const QString& previous) {
  m_currentDataFile = previous;
  if (m_currentDataFile.isEmpty() || !QFileInfo::exists(m_currentDataFile)) return;
  TMyDataModule& dm = DM();
  // The path has to be set before the connection is opened, since OpenConnection takes no path of
  // its own.
  dm.SetConnectionPath(m_currentDataFile);
  dm.OpenConnection();
  dm.TrustConnectionPath();  // verified when it was opened
}

void TFileCommands::Open() {
  if (RefusedWhileEditing()) return;
  QString folder;
  if (EnsureBackupFolder(&folder)) WaitWithMessages(500);
  const QString name = UserPrompt().GetOpenFileName(
      DataFileDialog(QStringLiteral("Open a Tillwick file ..."), folder, false));
  if (name.isEmpty()) return;
  OpenChosenFile(name);
}

bool TFileCommands::OpenChosenFile(const QString& name) {
  // Done before anything of the current file is touched, so an unsound file is turned down with
  // the present one still open and needing no way back.
  if (!CompactsSoundly(name, true)) return false;
  const QString previous = m_currentDataFile;
  SaveLastUseSettings();
  if (!OpenDataFile(name)) {
    AfterRefusedOpen(previous);
    return false;
  }
  // The path changes before m_host.opened() runs, so whatever the window does in answer already
  // meets the new file. New, OpenRecent and RestoreFrom keep the same order.
  m_currentDataFile = name;
  m_host.opened();
  AddRecentFile(name);
  return true;
}

bool TFileCommands::CheckOutsideFile(const QString& path) {
  const QFileInfo info(path);
  QString problem;
  // A folder also exists, so it needs its own test, and the lock is tried only on something that
  // is a file. The first problem found is the one shown.
  if (!info.exists())
    problem = QStringLiteral("The file %1 does not exist.");
  else if (info.isDir())
    problem = QStringLiteral("%1 is a folder, not a Tillwick file.");
  else if (IsFileLocked(path))
    problem = QStringLiteral(
        "The file %1 cannot be opened. Try closing it if it is open from another application.");
  if (problem.isEmpty()) return true;
  ShowUserMessage(problem.arg(QDir::toNativeSeparators(path)), TMessageKind::Warning3);
  return false;
}

bool TFileCommands::OpenFromOutside(const QString& path) {
  return CheckOutsideFile(path) && OpenChosenFile(path);
}

void TFileCommands::New() {
  if (RefusedWhileEditing()) return;
  QString folder;
  EnsureBackupFolder(&folder);
  const QString name = UserPrompt().GetSaveFileName(
      DataFileDialog(QStringLiteral("Create a new Tillwick file ..."), folder, true));
  if (name.isEmpty()) return;
  const QString previous = m_currentDataFile;
  SaveLastUseSettings();
  // A cancelled dialog never gets here; a failed creation does, and by then the settings are
  // saved, so only the connection has to be restored.
  if (!CreateDataFile(name, TemplateFolder())) {
    AfterRefusedOpen(previous);
    return;
  }
  m_currentDataFile = name;
  m_host.opened();
  AddRecentFile(name);
}

// Unlike OpenChosenFile this runs no compaction first; OpenDataFile alone decides. The entry
// leaves the list whether the open worked or not, so a file that has gone does not linger in the
// menu.
void TFileCommands::OpenRecent(const QString& path) {
  if (RefusedWhileEditing()) return;
  const QString previous = m_currentDataFile;
  SaveLastUseSettings();
  if (OpenDataFile(path)) {
    m_currentDataFile = path;
    m_host.opened();
  } else {
    AfterRefusedOpen(previous);
  }
  // The entry comes back at the top when the file is opened through Open.
  for (int i = 0; i < m_recentFiles.size(); ++i) {
    if (m_recentFiles[i].compare(path, Qt::CaseInsensitive) == 0) {
      m_recentFiles.removeAt(i);
      // One removal is enough: AddRecentFile and ReadRecentFiles let no path in twice, whatever
      // its letter case.
      break;
    }
  }
  RebuildRecentMenu();
}

// ---------------------------------------------------------------- recent files

void TFileCommands::AddRecentFile(const QString& path) {
  if (path.isEmpty() || path.size() >= 255) return;
  // Runs from the end so that a removal does not shift entries still to be looked at. Removing the
  // old entry before the prepend moves a known file to the top: A, B, C with C opened again
  // becomes C, A, B.
  for (int i = m_recentFiles.size() - 1; i >= 0; --i)
    if (m_recentFiles[i].compare(path, Qt::CaseInsensitive) == 0) m_recentFiles.removeAt(i);
  m_recentFiles.prepend(path);
  while (m_recentFiles.size() > kMaxRecentFiles) m_recentFiles.removeLast();
  RebuildRecentMenu();
}

void TFileCommands::ReadRecentFiles() {
  QSettings store = RecentFilesStore();
  store.beginGroup(QStringLiteral("MRUHistory"));
  // The stored count is not taken as it stands: 9 becomes 5, while -1 or text that is no number
  // becomes 0.
  const int count = std::clamp(store.value(QStringLiteral("Count"), 0).toInt(), 0, kMaxRecentFiles);
  m_recentFiles.clear();
  for (int i = 0; i < count; ++i) {
    const QString path = store.value(QStringLiteral("H%1").arg(i)).toString();
    // A skipped slot leaves no gap: with H0 empty and H1 and H2 filled, the list holds two entries
    // and the menu numbers them 1 and 2.
    if (path.isEmpty() || path.size() >= 255) continue;
    bool seen = false;
    for (const QString& p : m_recentFiles) seen = seen || p.compare(path, Qt::CaseInsensitive) == 0;
    if (!seen) m_recentFiles << path;
  }
  store.endGroup();
  RebuildRecentMenu();
}

void TFileCommands::WriteRecentFiles() {
  QSettings store = RecentFilesStore();
  // The whole group goes first; otherwise a list shrunk from five entries to three would leave the
  // old H3 and H4 behind.
  store.remove(QStringLiteral("MRUHistory"));
  store.beginGroup(QStringLiteral("MRUHistory"));
  store.setValue(QStringLiteral("Count"), static_cast<int>(m_recentFiles.size()));
  store.setValue(QStringLiteral("MaxFiles"), kMaxRecentFiles);
  for (int i = 0; i < m_recentFiles.size(); ++i)
    store.setValue(QStringLiteral("H%1").arg(i), m_recentFiles[i]);
  store.endGroup();
  store.sync();
}

void TFileCommands::RebuildRecentMenu() {
  m_recentMenu->clear();
  for (int i = 0; i < m_recentFiles.size(); ++i) {
    const QString path = m_recentFiles[i];
    QString shown = path;
    // A single ampersand in a menu text marks the shortcut letter, so one in a path is doubled to
    // be shown. Only the label changes; the action keeps the real path.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    // The number is filled in before the path, so a "%1" inside a file name is left as it is. The
    // leading ampersand makes the digit the shortcut key, 1 to 5.
    QAction* item = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    item->setObjectName(QStringLiteral("MRUItem%1").arg(i));
    item->setData(path);
    // The path is captured by value, so the action does not depend on m_recentFiles, which may
    // change while the menu stands.
    connect(item, &QAction::triggered, this, [this, path] { m_host.recentChosen(path); });
  }
  m_recentMenu->setEnabled(!m_recentFiles.isEmpty());
}

// ---------------------------------------------------------------- Tools menu

void TFileCommands::Validate() {
  TMyDataModule& dm = DM();
  const bool wasOpen = dm.Connected();
  // The program's own connection must be out of the way while the file is checked and rewritten.
  // It is reopened at the end whatever the result, but only if it was open before.
  dm.CloseConnection();
  // The whole check (integrity_check) first; a damaged file is not rewritten.
  const TCompactResult result = CompactDataFileChecked(m_currentDataFile, true);
  if (result.ok)
    ShowUserMessage(QStringLiteral("Validation and optimisation of the database is ready."),
                    TMessageKind::BarConfirmation);
  else
    ShowUserMessage(QStringLiteral("Validation and optimisation of the database has failed: ") +
                        result.reason +
                        (result.fault == TDataFileFault::Damaged ? DamagedBookAdvice() : QString()),
                    TMessageKind::Warning);
  if (wasOpen) dm.OpenConnection();
}

QString TFileCommands::BackupDialogFolder() const {
  QString folder;
  EnsureBackupFolder(&folder);
  const QString own = QFileInfo(m_currentDataFile).absolutePath();
  // The folder of the current file wins when it still exists; otherwise the dialog starts in the
  // backup folder, which has been made by then.
  if (!m_currentDataFile.isEmpty() && QDir(own).exists()) folder = own;
  return folder;
}

void TFileCommands::Backup() {
  const QString name = UserPrompt().GetSaveFileName(BackupFileDialog(
      QStringLiteral("Create a new Tillwick Backup file ..."), BackupDialogFolder(), true));
  if (name.isEmpty()) return;
  if (BackupDataFile(m_currentDataFile, name))
    ShowUserMessage(QStringLiteral("Backup created."), TMessageKind::BarConfirmation);
}

void TFileCommands::Restore() {
  const QString name = UserPrompt().GetOpenFileName(BackupFileDialog(
      QStringLiteral("Open a Tillwick Backup file ..."), BackupDialogFolder(), false));
  if (name.isEmpty() || !QFileInfo::exists(name)) return;
  // Into the current data file's folder; with no file open, the backup folder.
  RestoreFrom(name, m_currentDataFile.isEmpty() ? BackupDialogFolder()
                                                : QFileInfo(m_currentDataFile).absolutePath());
}

void TFileCommands::RestoreFrom(const QString& archive, const QString& folder) {
  // RestoreBackup may change m_currentDataFile, so the old path is kept to tell afterwards whether
  // the file in use was the one replaced.
  const QString before = m_currentDataFile;
  SaveLastUseSettings();
  // Nothing replaced (declined, held, cancelled, a damaged archive): the file
  // in use stays open as it was, without a second password question.
  if (!RestoreBackup(archive, folder, m_currentDataFile)) return;
  if (OpenDataFile(m_currentDataFile)) {
    m_host.opened();
    AddRecentFile(m_currentDataFile);
    return;
  }
  // Refused (a password not given): nothing of that file is read.
  DM().ForgetTrustedPath();
  if (m_currentDataFile != before && QFileInfo::exists(before)) {
    // The file left behind was not replaced: it stays in use.
    AfterRefusedOpen(before);
    return;
  }
  // The file in use was the one refused: no file is open now.
  m_currentDataFile.clear();
  m_host.closed();
}

// Looks for the backup beside the current file and restores into that same folder. The user is
// asked only once the archive is known to exist, and a No leaves everything as it was.
void TFileCommands::RestoreAutomaticBackup(const QString& suffix, const QString& question) {
  const QString archive = m_currentDataFile + suffix;
  if (m_currentDataFile.isEmpty() || !QFileInfo::exists(archive)) {
    ShowUserMessage(QStringLiteral("No file exists to restore"), TMessageKind::Warning);
    return;
  }
  if (AskYesNo(question)) RestoreFrom(archive, QFileInfo(m_currentDataFile).absolutePath());
}

void TFileCommands::RestoreAtStartup() {
  RestoreAutomaticBackup(
      QStringLiteral(".before_startup.zip"),
      QStringLiteral("Do you wish to restore the startup backup?\r\n(You will return to the state "
                     "when you last started Tillwick.)"));
}

// Uses the archive LeaveFile writes, so the suffix must match the one there.
void TFileCommands::RestoreAsLastClose() {
  RestoreAutomaticBackup(
      QStringLiteral(".before_close.zip"),
      QStringLiteral("Do you wish to restore the closing backup?\r\n(You will return to the state "
                     "when you last closed Tillwick.)"));
}
