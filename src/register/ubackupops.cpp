#include "register/ubackupops.h"

#include "engine/ulookups.h"
#include "register/ubackupform.h"
#include "register/umainapp.h"
#include "store/ubackup.h"
#include "store/uclock.h"
#include "store/udatamodule.h"
#include "store/ufilelock.h"
#include "store/uprompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <atomic>
#include <chrono>
#include <future>

namespace {

// While the connection is closed for a backup or restore, the windows keep
// painting but the main window takes no input: a click there would reopen the
// data file in the middle of the work.
class TMainWindowInputBlock : public QObject {
 public:
  TMainWindowInputBlock() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }
  ~TMainWindowInputBlock() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Close: {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && qobject_cast<QMainWindow*>(widget->window()) != nullptr;
      }
      default:
        return false;
    }
  }
};

// Runs long file work (compaction, zipping) beside the user-interface thread
// so the windows stay responsive; errors come back as they were raised.
template <typename F>
auto RunAside(F&& work) {
  auto done = std::async(std::launch::async, std::forward<F>(work));
  while (done.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
    QCoreApplication::processEvents();
  return done.get();
}

// Closes the connection for the length of a backup or restore and opens it
// again at the end, also when an error ends the operation early.
class TConnectionPause {
  TMainWindowInputBlock m_block;

 public:
  TConnectionPause() {
    TMyDataModule& dm = DM();
    m_wasOpen = dm.Connected();
    // Store operations commit within their call; closing rolls back anything left.
    dm.CloseConnection();
  }
  ~TConnectionPause() {
    if (!m_wasOpen) return;
    ReportErrors([] { DM().OpenConnection(); });
  }
  // The connection's file was replaced: it is not opened again unchecked.
  void KeepClosed() {
    m_wasOpen = false;
    DM().ForgetTrustedPath();
  }

 private:
  bool m_wasOpen = false;
};

// One key for every name of a file: links resolved where the file exists.
QString SamePathKey(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

const char* const kBackupLocked =
    "The database file has been opened in another application, or it has been locked. The "
    "backup will not be completed.";
const char* const kRestoreLocked =
    "The database file has been opened in another application, or it has been locked. The "
    "restore will not be completed.";

}  // namespace

QString DamagedBookAdvice() {
  return QStringLiteral(
      "\nThe earlier backups have been kept. Help, \"Backups, restores and checking a file\", "
      "tells how to restore the last good one.");
}

bool WaitUntilUnlocked(const QString& path) {
  for (int test = 0; test < 10; ++test) {
    WaitWithMessages(1000);
    if (!IsFileLocked(path)) return true;
  }
  return false;
}

bool BackupDataFile(const QString& dataFile, const QString& archive) {
  if (dataFile.isEmpty()) return false;
  TConnectionPause pause;
  if (!WaitUntilUnlocked(dataFile)) {
    WaitWithMessages(1000);
    UserPrompt().ShowBox(TBoxKind::Warning, ApplicationTitle(), QString::fromLatin1(kBackupLocked));
    return false;
  }
  if (!QFileInfo::exists(dataFile)) {
    ShowUserMessage(QStringLiteral("File not found to backup."), TMessageKind::BarConfirmation);
    return false;
  }
  // The progress window shows from the start, so a large book's compaction
  // does not look like a hang.
  TfrmBackup progress;
  progress.SetMode(TBackupMode::Backup);
  progress.SetPaths(dataFile, archive);
  // Read by the zip work beside this thread: a cancel before the new archive
  // replaces the old one leaves the old one as it was.
  std::atomic<bool> cancelled{false};
  QObject::connect(&progress, &TfrmBackup::CancelRequested, [&cancelled] { cancelled = true; });
  progress.show();
  progress.raise();
  QCoreApplication::processEvents();
  if (progress.Cancelled()) return false;  // the window has said so
  // A failed compaction leaves the file as it was; that copy is archived,
  // unless the file is damaged or not a book: then the archive, perhaps the
  // last good copy, is not touched.
  const TCompactResult compacted = RunAside([&] { return CompactDataFileChecked(dataFile, true); });
  if (progress.Cancelled()) return false;
  if (!compacted.ok && (compacted.fault == TDataFileFault::Damaged ||
                        compacted.fault == TDataFileFault::NotTillwick)) {
    progress.close();
    ShowUserMessage(
        QStringLiteral("The backup %1 has not been written: %2%3")
            .arg(QDir::toNativeSeparators(archive), compacted.reason, DamagedBookAdvice()),
        TMessageKind::Warning);
    return false;
  }
  try {
    progress.StepIt();
    const bool written = RunAside([&] { return ZipAddFile(archive, dataFile, &cancelled); });
    // A cancelled backup reports the cancel only (the window has said so).
    if (!written || progress.Cancelled()) return false;
    progress.StepIt();
    progress.StepIt();
  } catch (const std::exception& e) {
    progress.close();
    ApplicationEvents1Exception(QString::fromUtf8(e.what()), true);
    return false;
  }
  tw::SleepMs(1000);
  ShowUserMessage(QStringLiteral("Backup complete."), TMessageKind::BarConfirmation);
  progress.close();
  return true;
}

bool RestoreBackup(const QString& archive, const QString& folder, QString& currentDataFile) {
  TConnectionPause pause;
  if (!WaitUntilUnlocked(archive)) {
    WaitWithMessages(1000);
    UserPrompt().ShowBox(TBoxKind::Warning, ApplicationTitle(),
                         QString::fromLatin1(kRestoreLocked));
    return false;
  }
  if (!QFileInfo::exists(archive)) {
    ShowUserMessage(QStringLiteral("File not found to restore."), TMessageKind::BarConfirmation);
    return false;
  }
  WaitWithMessages(100);
  QString closing = QStringLiteral("Restore Complete.");

  TfrmBackup progress;
  progress.SetMode(TBackupMode::Restore);
  progress.SetPaths(archive, folder);
  progress.show();
  progress.raise();
  WaitWithMessages(100);
  if (progress.Cancelled()) return false;  // the window has said so

  const QString connectionKey = SamePathKey(DM().ConnectionPath());
  bool replaced = false;
  QStringList confirmed;
  auto askOverwrite = [&](const QString& target) {
    const bool yes = AskYesNo(
        QStringLiteral("If you choose to restore a file, it will be automatically opened after "
                       "restoration is complete.\r\nRestore the file ") +
        target + QLatin1Char('?'));
    if (yes) {
      confirmed << target;
    } else {
      closing = QStringLiteral("Restore not completed successfully.");
      progress.hide();
    }
    WaitWithMessages(100);
    return yes;
  };
  // Every file is checked as a book before any is replaced; on a failure the
  // result still says what was replaced.
  TExtractResult result;
  bool failed = false;
  QString failure;
  try {
    progress.StepIt();
    progress.StepIt();
    ZipExtractAll(archive, folder, askOverwrite, true, &result);
    progress.StepIt();
  } catch (const std::exception& e) {
    failed = true;
    failure = QString::fromUtf8(e.what());
  }
  // A confirmed file that was written becomes the current data file, under
  // the name it has in the folder (a link there stays the name in use).
  for (const QString& path : confirmed)
    for (const QString& written : result.written)
      if (SamePathKey(written) == SamePathKey(path)) {
        currentDataFile = written;
        replaced = true;
      }
  // The connection's own file was replaced: never reopen it unchecked. Any
  // other outcome reopens the file that was open, as it was.
  for (const QString& written : result.written)
    if (SamePathKey(written) == connectionKey) pause.KeepClosed();
  if (failed) {
    progress.close();
    ApplicationEvents1Exception(failure, true);
    return replaced;
  }
  for (const QString& held : result.held) {
    ShowUserMessage(QStringLiteral("The file ") + held +
                        QStringLiteral(" is in use by another program. It has not been restored."),
                    TMessageKind::Warning);
    closing = QStringLiteral("Restore not completed successfully.");
  }
  tw::SleepMs(1000);
  ShowUserMessage(closing, TMessageKind::BarConfirmation);
  progress.close();
  return replaced;
}
