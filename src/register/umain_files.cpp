// TfrmMain: the first show, the exit, and the File, Tools and Help menus'
// handlers (the file work is TFileCommands').
#include "register/umain.h"

#include "engine/utransaction.h"
#include "register/uaccountpanel.h"
#include "register/ucheckupdates.h"
#include "register/uentrypanel.h"
#include "register/ufilecommands.h"
#include "register/uhelpwindow.h"
#include "register/umainapp.h"
#include "register/umonthpanel.h"
#include "register/uregistergrid.h"
#include "register/uwindowposition.h"
#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "store/uinstallpaths.h"
#include "store/uprompt.h"
#include "store/uscopeguard.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

// Carries the window from its first show to its exit and passes the file commands on to m_files.
// The first show attaches the data module, opens the start file, fills the lists and loads today's
// month, in that order. Three flags steer the rest: m_firstShowDone holds back files handed in
// from outside, while m_exiting and m_endRequested turn away a second exit and late requests. Both
// ways of ending emit TillwickEnded, but only Exit1Click leaves the file and closes the window
// itself.
QString TfrmMain::CurrentDataFile() const { return m_files->CurrentDataFile(); }
QStringList TfrmMain::RecentFiles() const { return m_files->RecentFiles(); }
void TfrmMain::AddRecentFile(const QString& path) { m_files->AddRecentFile(path); }
void TfrmMain::SetStartFile(const QString& path) { m_files->SetStartFile(path); }
void TfrmMain::SaveLastUseSettings() { m_files->SaveLastUseSettings(); }

// ---------------------------------------------------------------- first show

void TfrmMain::FormShow() {
  // A later show of the window must not open the start file again or reset the entry date.
  if (m_firstShowDone) return;
  m_firstShowRunning = true;
  // Runs on every way out, also when no file was opened or an exception passes. The flags change
  // before the signal, so a waiting OpenFileFromOutside finds the first show done and does not
  // queue itself again.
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
  m_grid->Clear();
  SetEditMode(TEditMode::Browse);
  if (!OpenLastDataFile()) return;  // Tillwick ends

  // Makes the next tbNewClick date its transaction today; after that New keeps the date in the
  // box.
  m_firstNew = true;
  m_entry->TrnDate->setDate(QDate::currentDate());
  m_files->BackupAtStart();
  WaitWithMessages(500);
  if (m_grid->Shown() && m_currentTransaction >= 0) {
    TTransaction t;
    if (FetchTransaction(m_currentTransaction, t)) m_entry->ShowTransactionInPanel(t);
  }
  CheckForUpdatesWhenDue(QDate::currentDate());
}

// The month is first set without loading because the connection is closed at that point.
// ReloadLists must come before SetMonth, as the register is loaded for the account selected in the
// list.
bool TfrmMain::OpenLastDataFile() {
  DM().CloseConnection();
  m_month->FillYears();
  const QDate today = QDate::currentDate();
  m_month->ShowWithoutLoading(today.month(), today.year());
  if (!m_files->OpenAtStart()) return false;
  ReloadLists();
  SetMonth(today.month(), today.year());
  return true;
}

void TfrmMain::EndTillwick() {
  m_endRequested = true;
  m_closeAccepted = true;
  Q_EMIT TillwickEnded();
}

void TfrmMain::ShowNoFile() {
  ClearEntryPanel();
  m_grid->Clear();
  m_accounts->Clear();
  setWindowTitle(QStringLiteral("Tillwick"));
}

// ---------------------------------------------------------------- exit

void TfrmMain::Exit1Click() {
  // m_exiting covers the time before m_endRequested is set, so a second Exit during the wait below
  // does not leave the file twice.
  if (m_exiting || m_endRequested) return;
  if (m_mode != TEditMode::Browse) {
    ShowUserMessage(QStringLiteral("Please Save or Cancel the current transaction to exit."),
                    TMessageKind::BarError);
    return;
  }
  m_exiting = true;
  m_files->LeaveFile();
  TWindowPosition::Write(*this);
  m_files->WriteRecentFiles();
  WaitWithMessages(10);
  m_endRequested = true;
  // Set before close(), which delivers the close event before it returns.
  m_closeAccepted = true;
  close();
  Q_EMIT TillwickEnded();
}

// ---------------------------------------------------------------- File and Tools menus

void TfrmMain::OpenTillwickfile1Click() { m_files->Open(); }
void TfrmMain::NewTillwickfile1Click() { m_files->New(); }
void TfrmMain::RegMru1ItemClick(const QString& path) { m_files->OpenRecent(path); }
void TfrmMain::CompactRepair1Click() { m_files->Validate(); }
void TfrmMain::Backup1Click() { m_files->Backup(); }
void TfrmMain::Restore1Click() { m_files->Restore(); }
void TfrmMain::RestoreasStartup1Click() { m_files->RestoreAtStartup(); }
void TfrmMain::Restoreaslastclose1Click() { m_files->RestoreAsLastClose(); }

void TfrmMain::OpenFileFromOutside(const QString& path) {
  if (m_endRequested || m_exiting) return;
  // The first show (it opens the start file) finishes first: the request is
  // taken up when it has, however long that takes.
  if (!m_firstShowDone) {
    // Queued, so the file is opened from the event loop and not inside FormShow's cleanup. The
    // call starts again from the top, so a request is dropped if the first show ended the program.
    connect(
        this, &TfrmMain::FirstShowFinished, this, [this, path] { OpenFileFromOutside(path); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return;
  }
  // So does any open modal window (a question, a setup list inside its store
  // transaction).
  if (QApplication::activeModalWidget()) {
    // Tries again every 200 ms while a modal window stays open, with all the checks above repeated
    // each time.
    QTimer::singleShot(200, this, [this, path] { OpenFileFromOutside(path); });
    return;
  }
  // canonicalFilePath resolves links and relative parts, so two spellings of one file match. It is
  // empty for a file that does not exist; without the isEmpty test, a missing path would equal "no
  // file open" and be dropped silently.
  const QString current = QFileInfo(CurrentDataFile()).canonicalFilePath();
  if (!current.isEmpty() && QFileInfo(path).canonicalFilePath() == current) return;
  if (m_mode != TEditMode::Browse) {
    if (!AskYesNo(QStringLiteral("A transaction is being entered. Cancel it and open %1?")
                      .arg(QDir::toNativeSeparators(path))))
      return;
    // The entry is cancelled before the file changes, so it cannot be saved into the newly opened
    // one.
    m_entry->btnCancelClick();
  }
  const bool opened = m_files->OpenFromOutside(path);
  if (qEnvironmentVariableIsSet("TILLWICK_TEST"))
    std::fprintf(stderr, "tillwick: %s a handed file\n", opened ? "opened" : "did not open");
}

// ---------------------------------------------------------------- Help menu

void TfrmMain::Help2Click() { TfrmHelp::Open(this); }

void TfrmMain::CheckforUpdates1Click() { CheckForUpdatesLaunch(UpdaterFolder()); }
