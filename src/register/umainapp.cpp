#include "register/umainapp.h"

#include "engine/umoney.h"
#include "engine/uofxhelper.h"

#include "register/ucheckupdates.h"
#include "register/ucommandline.h"
#include "register/ufilecommands.h"
#include "register/umain.h"
#include "ui/uqtprompt.h"
#include "register/usplash.h"
#include "store/udatamodule.h"
#include "store/uinstallpaths.h"
#include "store/uprompt.h"
#include "store/usettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- error handler

TTillwickApplication::TTillwickApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTillwickApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  ReportErrors([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

// ---------------------------------------------------------------- single instance

namespace {

QString GuardName(const QString& title, const QString& folder) {
  const QByteArray hash =
      QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha1).toHex();
  return QStringLiteral("PREVINST-%1-%2-%3")
      .arg(title)
      .arg(static_cast<qulonglong>(::getuid()))
      .arg(QString::fromLatin1(hash.left(12)));
}

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// The first instance's answer once it has taken a request.
const QByteArray kTaken = QByteArrayLiteral("taken\n");
// "open " + the file's URL (percent-encoded: no line break inside) + "\n".
const QByteArray kOpen = QByteArrayLiteral("open ");
constexpr qint64 kMaxRequest = 16384;

}  // namespace

TSingleInstance::TSingleInstance(const QString& title, const QString& installationFolder)
    : m_name(GuardName(title, installationFolder)) {
  m_lock =
      std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(m_name + QLatin1String(".lock")));
  // Held for the life of the process; a lock left by a process that died is taken over.
  m_lock->setStaleLockTime(0);
  m_first = m_lock->tryLock(0);
  if (!m_first) return;
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(m_name);  // a socket left by a process that died
  m_server->listen(m_name);
  connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
}

TSingleInstance::~TSingleInstance() {
  if (m_server) m_server->close();
  if (m_lock && m_first) m_lock->unlock();
}

bool TSingleInstance::ActivateFirst(int timeoutMs) { return Send(kActivate, timeoutMs); }

bool TSingleInstance::OpenInFirst(const QString& path, int timeoutMs) {
  return Send(kOpen + QUrl::fromLocalFile(path).toEncoded() + '\n', timeoutMs);
}

bool TSingleInstance::Send(const QByteArray& request, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The first instance may still be starting: try again until it listens.
  while (clock.elapsed() < timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(500)) {
      QThread::msleep(100);
      continue;
    }
    socket.write(request);
    // Handed over only when the first says it took the request. Events run
    // meanwhile: the first may be waiting for them (in a test, in this process).
    QEventLoop wait;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &wait, [&] {
      if (socket.canReadLine()) wait.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &wait, &QEventLoop::quit);
    limit.start(static_cast<int>(std::max<qint64>(timeoutMs - clock.elapsed(), 1)));
    if (!socket.canReadLine()) wait.exec();
    const bool taken = socket.canReadLine() && socket.readLine(kMaxRequest) == kTaken;
    socket.abort();
    return taken;
  }
  return false;
}

void TSingleInstance::SetWindow(QWidget* window) { m_window = window; }

void TSingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    auto handle = [this, socket] {
      // A request is one short line; anything else is dropped.
      if (!socket->canReadLine() && socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
      }
      while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxRequest + 1);
        QString path;
        if (line.startsWith(kOpen) && line.endsWith('\n')) {
          const QUrl url = QUrl::fromEncoded(line.mid(kOpen.size()).chopped(1), QUrl::StrictMode);
          if (!url.isLocalFile() || url.toLocalFile().isEmpty()) continue;
          path = url.toLocalFile();
        } else if (line != kActivate) {
          continue;
        }
        if (socket->state() == QLocalSocket::ConnectedState) {
          socket->write(kTaken);
          socket->flush();
        }
        if (m_window) BringToFront(m_window);
        if (qEnvironmentVariableIsSet("TILLWICK_TEST"))
          std::fprintf(stderr, "tillwick: activated by a second instance\n");
        Q_EMIT ActivationRequested();
        if (!path.isEmpty()) Q_EMIT OpenRequested(path);
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, handle);
    connect(socket, &QLocalSocket::disconnected, this, [socket, handle] {
      handle();  // a request that arrived with the hang-up
      socket->deleteLater();
    });
    handle();
  }
}

int HandOverToFirst(TSingleInstance& guard, const QString& file, int timeoutMs) {
  const bool taken =
      file.isEmpty() ? guard.ActivateFirst(timeoutMs) : guard.OpenInFirst(file, timeoutMs);
  if (taken) return 0;
  const QString text = QStringLiteral(
      "Tillwick is already running, but it did not answer. Close it, or wait a moment and try "
      "again.");
  std::fprintf(stderr, "tillwick: %s\n", qPrintable(text));
  UserPrompt().ShowBox(TBoxKind::Warning, ApplicationTitle(), text);
  return 1;
}

void BringToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
  } else {
    window->show();
    window->raise();
    window->activateWindow();
  }
  // The window the user was working in, when one is open over the main window.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (modal != window && modal->isVisible() && modal->isEnabled()) {
      modal->raise();
      modal->activateWindow();
    }
  }
}

// ---------------------------------------------------------------- schedule

TUpdateSchedule UpdateCheckSchedule(const QDate& today, const QString& lastcheck) {
  TUpdateSchedule s;
  s.week = today.weekNumber();
  if (!IsNumber(lastcheck)) {
    s.write = true;
    return s;
  }
  if (lastcheck.toDouble() != s.week && s.week % 2 == 0) {
    s.write = true;
    s.launch = true;
  }
  return s;
}

void CheckForUpdatesWhenDue(const QDate& today) {
  const QString lastCheck = QStringLiteral("lastcheck");
  const TUpdateSchedule s = UpdateCheckSchedule(
      today, ReadIniValue(QStringLiteral("defaults"), lastCheck, InstallationFolder()));
  if (s.write) WriteIniOrWarn(QStringLiteral("defaults"), lastCheck, QString::number(s.week));
  if (s.launch) CheckForUpdatesLaunch(UpdaterFolder());
}

// ---------------------------------------------------------------- default file

namespace {

// Copies `source` to `target`, which must not exist, through a hidden work
// file beside it: a failure or a kill never leaves a partial target. Empty on
// success, else the system's reason.
QString CopyNewFile(const QString& source, const QString& target) {
  const QByteArray to = QFile::encodeName(target);
  const QFileInfo info(target);
  QByteArray work =
      QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) +
      ".tw-XXXXXX";
  const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return QString::fromLocal8Bit(std::strerror(errno));
  const int out = ::mkstemp(work.data());
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return QString::fromLocal8Bit(std::strerror(err));
  }
  int err = 0;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && err == 0;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0)
        err = errno;
      else
        done += w;
    }
    if (err != 0) break;
  }
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (err == 0 && ::fchmod(out, 0644) != 0) err = errno;
  ::close(in);
  ::close(out);
  // Never over a file that appeared meanwhile.
  if (err == 0 && ::link(work.constData(), to.constData()) != 0) err = errno;
  ::unlink(work.constData());
  return err == 0 ? QString() : QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

QString CopyDefaultDataFile(const QString& folder) { return CopyDefaultDataFile(folder, folder); }

QString CopyDefaultDataFile(const QString& templateFolder, const QString& dataFolder) {
  const QString source = QDir(templateFolder).filePath(QStringLiteral("tillbase.data"));
  const QString target = QDir(dataFolder).filePath(QStringLiteral("default.tillwick"));
  if (!QFileInfo::exists(source)) return QStringLiteral("Source file not found.");
  if (QFileInfo::exists(target)) return QStringLiteral("Cannot overwrite file.");
  // The reason of a failed copy (a full disk, a read-only folder) is told.
  const QString why = CopyNewFile(source, target);
  if (!why.isEmpty()) return why;
  // An installed template may be read-only; the data file must not be.
  QFile::setPermissions(
      target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return QStringLiteral("Copying of ") + target + QStringLiteral(" done.");
}

QString CriticalErrorText(const QString& copyText) {
  return QStringLiteral(
             "The application encountered a critical error as the default database could not be "
             "created, this may also occur if Tillwick has been modified with a 3rd party "
             "patcher.") +
         QLatin1Char('\n') + QStringLiteral("Try reinstalling Tillwick or contact ") +
         SupportEmail() +
         QStringLiteral(" please quote the following description in your email :") +
         QLatin1Char('\n') + copyText;
}

QString PrepareDefaultDataFile(const QString& templateFolder, const QString& dataFolder,
                               const QString& installFolder) {
  const QString defaultFile = QDir(dataFolder).filePath(QStringLiteral("default.tillwick"));
  if (QFileInfo::exists(defaultFile)) return QString();
  const QString copyText = CopyDefaultDataFile(templateFolder, dataFolder);
  if (QFileInfo::exists(defaultFile)) return QString();
  // The last book lives elsewhere: the start goes on and opens it.
  const QString last =
      ReadIniValue(QStringLiteral("defaults"), QStringLiteral("last_opened_db"), installFolder);
  if (!last.isEmpty() && QFileInfo(last).isFile()) {
    std::fprintf(stderr, "tillwick: the default data file could not be created: %s\n",
                 qPrintable(copyText));
    return QString();
  }
  return CriticalErrorText(copyText);
}

// ---------------------------------------------------------------- icon

void UseApplicationIcon() {
  Q_INIT_RESOURCE(tillwick);  // the resources live in a static library
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/%1x%1/tillwick.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("tillwick"));
}

// ---------------------------------------------------------------- start sequence

int RunTillwick(int argc, char** argv) {
  // A write past a file-size limit fails with EFBIG, which is reported,
  // instead of killing Tillwick in the middle of a compaction.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help and --version answer without a window system.
  if (AsksHelpOrVersion(argc, argv)) {
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION_STRING));
    const TStartArguments args = ParseStartArguments(QCoreApplication::arguments());
    std::fputs(qPrintable(args.run ? QString() : args.output), stdout);
    std::fputs(qPrintable(args.error), stderr);
    return args.exitCode;
  }
  TTillwickApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION_STRING));
  const TStartArguments args = ParseStartArguments(QCoreApplication::arguments());
  if (!args.run) {
    std::fputs(qPrintable(args.output), stdout);
    std::fputs(qPrintable(args.error), stderr);
    return args.exitCode;
  }
  UseApplicationIcon();
  UseInstallPaths(DecideInstallPaths(QCoreApplication::applicationDirPath()));
  // The OFX checker program is installed beside Marrowby.
  SetOfxHelperProgram(
      QFile::encodeName(UpdaterFolder() + QStringLiteral("tillwick-ofxcheck")).toStdString());
  const QString folder = InstallationFolder();

  // 1. The single-instance guard, under the title the application has now.
  const QString startTitle = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  TSingleInstance guard(startTitle, folder);
  TQtUserPrompt prompt;
  SetUserPrompt(&prompt);
  if (!guard.IsFirst()) {
    const int rc = HandOverToFirst(guard, args.file);
    SetUserPrompt(nullptr);
    return rc;
  }

  // 2 and 3. The default data file.
  const QString defaultFile = QDir(DataFolder()).filePath(QStringLiteral("default.tillwick"));
  const QString critical = PrepareDefaultDataFile(TemplateFolder(), DataFolder(), folder);
  if (!critical.isEmpty()) {
    prompt.ShowBox(TBoxKind::Critical, startTitle, critical);
    SetUserPrompt(nullptr);
    return 1;
  }

  // 4 and 5. The splash; the application's title.
  auto splash = std::make_unique<TfrmSplash>();
  splash->show();
  splash->repaint();
  QCoreApplication::processEvents();
  QCoreApplication::setApplicationName(QStringLiteral("Tillwick"));

  // 6. The main window (its position comes from settings.ini).
  TfrmMain frmMain;
  guard.SetWindow(&frmMain);
  frmMain.SetStartFile(args.file);
  QObject::connect(&guard, &TSingleInstance::OpenRequested, &frmMain,
                   &TfrmMain::OpenFileFromOutside, Qt::QueuedConnection);
  if (qEnvironmentVariableIsSet("TILLWICK_TEST"))
    QObject::connect(&frmMain, &TfrmMain::FirstShowFinished, &frmMain,
                     [] { std::fprintf(stderr, "tillwick: started\n"); });
  splash->SetProgress(1);
  splash->repaint();

  // 7. The data module; until a file is opened it names the default data file.
  TMyDataModule dataModule;
  dataModule.SetConnectionPath(defaultFile);
  splash->SetProgress(2);
  splash->repaint();
  splash->SetProgress(3);
  splash->Timer1->start();

  // 8. The event loop; the first show does the rest.
  QObject::connect(
      &frmMain, &TfrmMain::TillwickEnded, &app, [] { QCoreApplication::exit(0); },
      Qt::QueuedConnection);
  frmMain.show();
  splash->raise();  // over the main window until its timer closes it
  const int rc = app.exec();
  splash.reset();
  SetUserPrompt(nullptr);
  return rc;
}
