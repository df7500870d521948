// TfrmMain: the first show and the reopening of the last data file, the File,
// Tools and Help menus, the recently opened files list, and the exit.
#include "register/umain.h"
#include "register/uentrypanel.h"

#include "engine/ulookups.h"
#include "register/ubackupops.h"
#include "register/ucheckupdates.h"
#include "register/ufilenotfound.h"
#include "register/uhelpwindow.h"
#include "register/umainapp.h"
#include "ui/uregistermodel.h"
#include "store/ubackup.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/uscopeguard.h"
#include "store/ufilelock.h"
#include "store/uinstallpaths.h"
#include "store/ustore.h"
#include "store/usettings.h"

#include <QAction>
#include <QApplication>
#include <algorithm>
#include <utility>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <cstdio>

namespace {

const QString kDefaults = QStringLiteral("defaults");
const QString kLastOpened = QStringLiteral("last_opened_db");
const QString kDigits = QStringLiteral("digits");
const QString kLastCheck = QStringLiteral("lastcheck");
constexpr int kMaxRecentFiles = 5;

TFileDialogSpec DataFileDialog(const QString& title, const QString& folder, bool save) {
  TFileDialogSpec dialog;
  dialog.title = title;
  dialog.folder = folder;
  dialog.filter = QStringLiteral("Tillwick file (*.tillwick)");
  dialog.defaultSuffix = QStringLiteral("tillwick");
  dialog.confirmOverwrite = save;
  return dialog;
}

TFileDialogSpec BackupFileDialog(const QString& title, const QString& folder, bool save) {
  TFileDialogSpec dialog;
  dialog.title = title;
  dialog.folder = folder;
  dialog.filter = QStringLiteral("Tillwick Backup file (*.tillwick.zip)");
  dialog.defaultSuffix = QStringLiteral("tillwick.zip");
  dialog.confirmOverwrite = save;
  return dialog;
}

void WriteIniOrWarn(const QString& key, const QString& value) {
  if (!WriteIniValue(kDefaults, key, value, InstallationFolder()))
    ShowUserMessage(QStringLiteral("Could not write to settings file"), TMessageKind::Warning);
}

// The backup folder, made when missing. True when it had to be made.
bool EnsureBackupFolder(QString* folder) {
  *folder = BackupFolder();
  if (QDir(*folder).exists()) return false;
  QDir().mkpath(*folder);
  return true;
}

QSettings RecentFilesStore() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tillwick"),
                   QStringLiteral("Tillwick"));
}

}  // namespace

// ---------------------------------------------------------------- first show

void TfrmMain::FormShow() {
  if (m_firstShowDone) return;
  m_firstShowRunning = true;
  const tw::TScopeExit done([this] {
    m_firstShowDone = true;
    m_firstShowRunning = false;
    Q_EMIT FirstShowFinished();
  });

  AttachDataModule();
  WaitWithMessages(500);
  TMyDataModule& dm = DM();
  dm.SetDigits(2);
  dm.SetAutoTransaction(true);
  SetupRegisterGrid();
  SetEditMode(TEditMode::Browse);
  if (!OpenLastDataFile()) return;  // Tillwick ends

  m_firstNew = true;
  entry->TrnDate->setDate(QDate::currentDate());
  if (dm.AutoBackup())
    BackupDataFile(m_currentDataFile, m_currentDataFile + QStringLiteral(".before_startup.zip"));
  WaitWithMessages(500);
  if (m_registerStack->currentWidget() == strGridTransactions && m_currentTransaction >= 0) {
    TTransaction t;
    if (FetchTransaction(m_currentTransaction, t)) entry->ShowTransactionInPanel(t);
  }
  RunUpdateSchedule(QDate::currentDate());
}

void TfrmMain::RunUpdateSchedule(const QDate& today) {
  const TUpdateSchedule s =
      UpdateCheckSchedule(today, ReadIniValue(kDefaults, kLastCheck, InstallationFolder()));
  if (s.write) WriteIniOrWarn(kLastCheck, QString::number(s.week));
  if (s.launch) CheckforUpdates1Click();
}

bool TfrmMain::OpenLastDataFile() {
  TMyDataModule& dm = DM();
  dm.CloseConnection();
  FillYears();
  const QDate today = QDate::currentDate();
  ShowMonthWithoutLoading(today.month(), today.year());

  const QString folder = InstallationFolder();
  m_currentDataFile = ReadIniValue(kDefaults, kLastOpened, folder);
  const QString digits = ReadIniValue(kDefaults, kDigits, folder);
  if (const auto d = DigitsFromSetting(digits)) dm.SetDigits(*d);

  if (OpenStartFile()) {
    ReloadLists();
    SetMonth(today.month(), today.year());
    return true;
  }
  if (!QFileInfo::exists(m_currentDataFile)) {
    switch (TfrmFileNotFound::Execute(this)) {
      case TFileNotFoundChoice::Exit:
        EndTillwick();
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
          EndTillwick();
          return false;
        }
        m_currentDataFile = name;
        TOpenFailure why;
        if (!OpenDataFile(name, &why)) {
          StartOpenFailed(name, why);
          return false;
        }
        break;
      }
      case TFileNotFoundChoice::New:
        if (!QFileInfo::exists(QDir(TemplateFolder()).filePath(QStringLiteral("tillbase.data")))) {
          UserPrompt().ShowBox(
              TBoxKind::Critical, ApplicationTitle(),
              QStringLiteral(
                  "A problem has occured, files could not be created. Please notify support."));
          EndTillwick();
          return false;
        }
        NewTillwickfile1Click();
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
  if (!dm.Connected() && !OpenDefaultDataFile()) return false;
  ReloadLists();
  SetMonth(today.month(), today.year());
  return true;
}

bool TfrmMain::OpenDefaultDataFile() {
  m_currentDataFile = QDir(DataFolder()).filePath(QStringLiteral("default.tillwick"));
  TOpenFailure why;
  if (OpenDataFile(m_currentDataFile, &why)) return true;
  StartOpenFailed(m_currentDataFile, why);
  return false;
}

void TfrmMain::StartOpenFailed(const QString& refused, const TOpenFailure& why) {
  const QString path = refused;  // may be m_currentDataFile itself
  // Nothing of the refused file may be read, not even through a reconnect.
  DM().ForgetTrustedPath();
  m_currentDataFile.clear();
  if (why.fault == TDataFileFault::WrongPassword) {
    UserPrompt().ShowBox(TBoxKind::Warning, ApplicationTitle(), QStringLiteral("Wrong Password"));
    WriteIniOrWarn(kLastOpened, QString());
  } else {
    // Held, damaged, not a book, newer: last_opened_db stays, so the next
    // start tries the same file again.
    UserPrompt().ShowBox(
        TBoxKind::Warning, ApplicationTitle(),
        QDir::toNativeSeparators(path) + QStringLiteral("\n") + why.message +
            (why.fault == TDataFileFault::Damaged ? DamagedBookAdvice() : QString()) +
            QStringLiteral("\nTillwick will now exit."));
  }
  EndTillwick();
}

void TfrmMain::EndTillwick() {
  m_endRequested = true;
  m_closeAccepted = true;
  Q_EMIT TillwickEnded();
}

// ---------------------------------------------------------------- leaving a file, exit

void TfrmMain::SaveLastUseSettings() {
  if (!m_currentDataFile.isEmpty() && DM().Connected()) {
    // Reported; the settings file is still written and the caller goes on.
    ReportErrors(
        [this] { WriteSettingNumber(SettingColumn::DefaultAccountId, SelectedAccountId()); });
  }
  WriteIniOrWarn(kLastOpened, m_currentDataFile);
  WriteIniOrWarn(kDigits, QString::number(DM().Digits()));
}

void TfrmMain::Exit1Click() {
  if (m_exiting || m_endRequested) return;
  if (m_mode != TEditMode::Browse) {
    ShowUserMessage(QStringLiteral("Please Save or Cancel the current transaction to exit."),
                    TMessageKind::BarError);
    return;
  }
  m_exiting = true;
  if (!m_currentDataFile.isEmpty()) {
    SaveLastUseSettings();
    if (DM().AutoBackup())
      BackupDataFile(m_currentDataFile, m_currentDataFile + QStringLiteral(".before_close.zip"));
    WaitWithMessages(500);
    // Leftovers of killed work; the ones in use stay and are logged.
    RemoveWorkFiles(m_currentDataFile);
  }
  WriteWindowPosition();
  WriteRecentFiles();
  WaitWithMessages(10);
  m_endRequested = true;
  m_closeAccepted = true;
  close();
  Q_EMIT TillwickEnded();
}

// ---------------------------------------------------------------- File menu

void TfrmMain::ReconnectCurrentFile() {
  if (m_currentDataFile.isEmpty() || !QFileInfo::exists(m_currentDataFile)) return;
  TMyDataModule& dm = DM();
  dm.SetConnectionPath(m_currentDataFile);
  dm.OpenConnection();
  dm.TrustConnectionPath();  // verified when it was opened
}

void TfrmMain::AfterRefusedOpen(const QString& previous) {
  m_currentDataFile = previous;
  ReconnectCurrentFile();
}

void TfrmMain::OpenTillwickfile1Click() {
  if (m_mode != TEditMode::Browse) {
    ShowUserMessage(
        QStringLiteral("You must cancel an editing of transactions before opening a new file"),
        TMessageKind::BarError);
    return;
  }
  QString folder;
  if (EnsureBackupFolder(&folder)) WaitWithMessages(500);
  const QString name = UserPrompt().GetOpenFileName(
      DataFileDialog(QStringLiteral("Open a Tillwick file ..."), folder, false));
  if (name.isEmpty()) return;
  OpenChosenFile(name);
}

bool TfrmMain::OpenChosenFile(const QString& name) {
  // The compaction is the check that the file is a sound database; a refusal
  // with words of its own (a newer file) shows them instead of the general text.
  const TCompactResult compacted = CompactDataFileChecked(name, false);
  if (!compacted.ok) {
    const QString own = OpenRefusalText(compacted.fault);
    ShowUserMessage(
        !own.isEmpty()
            ? own
            : QStringLiteral("File cannot be opened. Please check file and try again.\n") +
                  compacted.reason,
        TMessageKind::Warning3);
    return false;
  }
  const QString previous = m_currentDataFile;
  SaveLastUseSettings();
  if (!OpenDataFile(name)) {
    AfterRefusedOpen(previous);
    return false;
  }
  m_currentDataFile = name;
  ReloadLists();
  LoadRegister();
  if (name.size() < 255) AddRecentFile(name);
  return true;
}

// ---------------------------------------------------------------- files from outside

bool TfrmMain::CheckOutsideFile(const QString& path) {
  const QFileInfo info(path);
  QString problem;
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

bool TfrmMain::OpenStartFile() {
  const QString path = std::exchange(m_startFile, QString());
  if (path.isEmpty() || !CheckOutsideFile(path)) return false;
  const TCompactResult compacted = CompactDataFileChecked(path, false);
  if (!compacted.ok) {
    ShowUserMessage(QStringLiteral("File cannot be opened. Please check file and try again.\n") +
                        compacted.reason,
                    TMessageKind::Warning3);
    return false;
  }
  // Nothing is open yet: a refusal leaves the usual start to go on.
  if (!OpenDataFile(path)) return false;
  m_currentDataFile = path;
  if (path.size() < 255) AddRecentFile(path);
  return true;
}

void TfrmMain::OpenFileFromOutside(const QString& path) {
  if (m_endRequested || m_exiting) return;
  // The first show (it opens the start file) finishes first: the request is
  // taken up when it has, however long that takes.
  if (!m_firstShowDone) {
    connect(
        this, &TfrmMain::FirstShowFinished, this, [this, path] { OpenFileFromOutside(path); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return;
  }
  // So does any open modal window (a question, a setup list inside its store
  // transaction).
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(200, this, [this, path] { OpenFileFromOutside(path); });
    return;
  }
  const QString current = QFileInfo(m_currentDataFile).canonicalFilePath();
  if (!current.isEmpty() && QFileInfo(path).canonicalFilePath() == current) return;
  if (m_mode != TEditMode::Browse) {
    if (!AskYesNo(QStringLiteral("A transaction is being entered. Cancel it and open %1?")
                      .arg(QDir::toNativeSeparators(path))))
      return;
    entry->btnCancelClick();
  }
  const bool opened = CheckOutsideFile(path) && OpenChosenFile(path);
  if (qEnvironmentVariableIsSet("TILLWICK_TEST"))
    std::fprintf(stderr, "tillwick: %s a handed file\n", opened ? "opened" : "did not open");
}

void TfrmMain::NewTillwickfile1Click() {
  if (m_mode != TEditMode::Browse) {
    ShowUserMessage(
        QStringLiteral("You must cancel an editing of transactions before opening a new file"),
        TMessageKind::BarError);
    return;
  }
  QString folder;
  EnsureBackupFolder(&folder);
  const QString name = UserPrompt().GetSaveFileName(
      DataFileDialog(QStringLiteral("Create a new Tillwick file ..."), folder, true));
  if (name.isEmpty()) return;
  const QString previous = m_currentDataFile;
  SaveLastUseSettings();
  if (!CreateDataFile(name, TemplateFolder())) {
    AfterRefusedOpen(previous);
    return;
  }
  m_currentDataFile = name;
  ReloadLists();
  LoadRegister();
  if (name.size() < 255) AddRecentFile(name);
}

void TfrmMain::RegMru1ItemClick(const QString& path) {
  if (m_mode != TEditMode::Browse) {
    ShowUserMessage(
        QStringLiteral("You must cancel an editing of transactions before opening a new file"),
        TMessageKind::BarError);
    return;
  }
  const QString previous = m_currentDataFile;
  SaveLastUseSettings();
  if (OpenDataFile(path)) {
    m_currentDataFile = path;
    ReloadLists();
    LoadRegister();
  } else {
    AfterRefusedOpen(previous);
  }
  // The entry comes back at the top when the file is opened through Open.
  for (int i = 0; i < m_recentFiles.size(); ++i) {
    if (m_recentFiles[i].compare(path, Qt::CaseInsensitive) == 0) {
      m_recentFiles.removeAt(i);
      break;
    }
  }
  RebuildRecentMenu();
}

// ---------------------------------------------------------------- recent files

void TfrmMain::AddRecentFile(const QString& path) {
  if (path.isEmpty() || path.size() >= 255) return;
  for (int i = m_recentFiles.size() - 1; i >= 0; --i)
    if (m_recentFiles[i].compare(path, Qt::CaseInsensitive) == 0) m_recentFiles.removeAt(i);
  m_recentFiles.prepend(path);
  while (m_recentFiles.size() > kMaxRecentFiles) m_recentFiles.removeLast();
  RebuildRecentMenu();
}

void TfrmMain::ReadRecentFiles() {
  QSettings store = RecentFilesStore();
  store.beginGroup(QStringLiteral("MRUHistory"));
  const int count = std::clamp(store.value(QStringLiteral("Count"), 0).toInt(), 0, kMaxRecentFiles);
  m_recentFiles.clear();
  for (int i = 0; i < count; ++i) {
    const QString path = store.value(QStringLiteral("H%1").arg(i)).toString();
    if (path.isEmpty() || path.size() >= 255) continue;
    bool seen = false;
    for (const QString& p : m_recentFiles) seen = seen || p.compare(path, Qt::CaseInsensitive) == 0;
    if (!seen) m_recentFiles << path;
  }
  store.endGroup();
  RebuildRecentMenu();
}

void TfrmMain::WriteRecentFiles() {
  QSettings store = RecentFilesStore();
  store.remove(QStringLiteral("MRUHistory"));
  store.beginGroup(QStringLiteral("MRUHistory"));
  store.setValue(QStringLiteral("Count"), static_cast<int>(m_recentFiles.size()));
  store.setValue(QStringLiteral("MaxFiles"), kMaxRecentFiles);
  for (int i = 0; i < m_recentFiles.size(); ++i)
    store.setValue(QStringLiteral("H%1").arg(i), m_recentFiles[i]);
  store.endGroup();
  store.sync();
}

void TfrmMain::RebuildRecentMenu() {
  MRU1->clear();
  for (int i = 0; i < m_recentFiles.size(); ++i) {
    const QString path = m_recentFiles[i];
    QString shown = path;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* item = MRU1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    item->setObjectName(QStringLiteral("MRUItem%1").arg(i));
    item->setData(path);
    connect(item, &QAction::triggered, this, [this, path] { RegMru1ItemClick(path); });
  }
  MRU1->setEnabled(!m_recentFiles.isEmpty());
}

// ---------------------------------------------------------------- Tools menu

void TfrmMain::CompactRepair1Click() {
  TMyDataModule& dm = DM();
  const bool wasOpen = dm.Connected();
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

QString TfrmMain::BackupDialogFolder() const {
  QString folder;
  EnsureBackupFolder(&folder);
  const QString own = QFileInfo(m_currentDataFile).absolutePath();
  if (!m_currentDataFile.isEmpty() && QDir(own).exists()) folder = own;
  return folder;
}

void TfrmMain::Backup1Click() {
  const QString name = UserPrompt().GetSaveFileName(BackupFileDialog(
      QStringLiteral("Create a new Tillwick Backup file ..."), BackupDialogFolder(), true));
  if (name.isEmpty()) return;
  if (BackupDataFile(m_currentDataFile, name))
    ShowUserMessage(QStringLiteral("Backup created."), TMessageKind::BarConfirmation);
}

void TfrmMain::Restore1Click() {
  const QString name = UserPrompt().GetOpenFileName(BackupFileDialog(
      QStringLiteral("Open a Tillwick Backup file ..."), BackupDialogFolder(), false));
  if (name.isEmpty() || !QFileInfo::exists(name)) return;
  // Into the current data file's folder; with no file open, the backup folder.
  RestoreFrom(name, m_currentDataFile.isEmpty() ? BackupDialogFolder()
                                                : QFileInfo(m_currentDataFile).absolutePath());
}

void TfrmMain::RestoreFrom(const QString& archive, const QString& folder) {
  const QString before = m_currentDataFile;
  SaveLastUseSettings();
  // Nothing replaced (declined, held, cancelled, a damaged archive): the file
  // in use stays open as it was, without a second password question.
  if (!RestoreBackup(archive, folder, m_currentDataFile)) return;
  if (OpenDataFile(m_currentDataFile)) {
    ReloadLists();
    LoadRegister();
    if (m_currentDataFile.size() < 255) AddRecentFile(m_currentDataFile);
    return;
  }
  // Refused (a password not given): nothing of that file is read.
  TMyDataModule& dm = DM();
  dm.ForgetTrustedPath();
  if (m_currentDataFile != before && QFileInfo::exists(before)) {
    // The file left behind was not replaced: it stays in use.
    AfterRefusedOpen(before);
    return;
  }
  // The file in use was the one refused: no file is open now.
  m_currentDataFile.clear();
  ClearEntryPanel();
  SetupRegisterGrid();
  {
    const QSignalBlocker block(cmbAccounts);
    cmbAccounts->clear();
  }
  lblAccountStatus->setText(QStringLiteral("0.00"));
  setWindowTitle(QStringLiteral("Tillwick"));
}

void TfrmMain::RestoreAutomaticBackup(const QString& suffix, const QString& question) {
  const QString archive = m_currentDataFile + suffix;
  if (m_currentDataFile.isEmpty() || !QFileInfo::exists(archive)) {
    ShowUserMessage(QStringLiteral("No file exists to restore"), TMessageKind::Warning);
    return;
  }
  if (AskYesNo(question)) RestoreFrom(archive, QFileInfo(m_currentDataFile).absolutePath());
}

void TfrmMain::RestoreasStartup1Click() {
  RestoreAutomaticBackup(
      QStringLiteral(".before_startup.zip"),
      QStringLiteral("Do you wish to restore the startup backup?\r\n(You will return to the state "
                     "when you last started Tillwick.)"));
}

void TfrmMain::Restoreaslastclose1Click() {
  RestoreAutomaticBackup(
      QStringLiteral(".before_close.zip"),
      QStringLiteral("Do you wish to restore the closing backup?\r\n(You will return to the state "
                     "when you last closed Tillwick.)"));
}

// ---------------------------------------------------------------- Help menu

void TfrmMain::Help2Click() {
  if (!m_helpWindow) {
    auto* help = new TfrmHelp(this);
    m_helpWindow = help;
  }
  auto* help = static_cast<TfrmHelp*>(m_helpWindow.data());
  if (!help->ShowContents()) {
    help->close();
    ShowUserMessage(QStringLiteral("The help file could not be found: ") + TfrmHelp::ContentsFile(),
                    TMessageKind::Warning);
    return;
  }
  BringToFront(help);
}

void TfrmMain::CheckforUpdates1Click() { CheckForUpdatesLaunch(UpdaterFolder()); }
