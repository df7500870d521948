#include "register/umainapp.h"

#include "register/umain.h"
#include "register/uqtprompt.h"
#include "register/usplash.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/usettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <unistd.h>

// ---------------------------------------------------------------- error handler

TTillwickApplication::TTillwickApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTillwickApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ApplicationEvents1Exception(QString::fromUtf8(e.what()));
  } catch (...) {
    ApplicationEvents1Exception(QStringLiteral("Unknown error."));
  }
  return false;
}

void ApplicationEvents1Exception(const QString& errorText) {
  // An error raised while the report itself is up is not reported again.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  try {
    ShowMessageDialog(ApplicationTitle(), QStringLiteral("An error has occured, please re-try"),
                      errorText, TIconKind::Warning, QString(), QStringLiteral("Ok"),
                      VendorSite());
  } catch (...) {
  }
  reporting = false;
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

}  // namespace

TSingleInstance::TSingleInstance(const QString& title, const QString& installationFolder)
    : m_name(GuardName(title, installationFolder)) {
  m_lock = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(m_name + QLatin1String(".lock")));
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

bool TSingleInstance::ActivateFirst(int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The first instance may still be starting: try again until it listens.
  while (clock.elapsed() < timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(500)) {
      socket.write(kActivate);
      const bool written = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
      return written;
    }
    QThread::msleep(100);
  }
  return false;
}

void TSingleInstance::SetWindow(QWidget* window) { m_window = window; }

void TSingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    auto handle = [this, socket] {
      // A request is one short line; anything else is dropped.
      if (!socket->canReadLine() && socket->bytesAvailable() > 256) {
        socket->abort();
        return;
      }
      while (socket->canReadLine()) {
        if (socket->readLine() != kActivate) continue;
        if (m_window) BringToFront(m_window);
        if (qEnvironmentVariableIsSet("TILLWICK_TEST"))
          std::fprintf(stderr, "tillwick: activated by a second instance\n");
        Q_EMIT ActivationRequested();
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

// ---------------------------------------------------------------- default file

QString CopyDefaultDataFile(const QString& folder) {
  const QDir dir(folder);
  const QString source = dir.filePath(QStringLiteral("tillbase.data"));
  const QString target = dir.filePath(QStringLiteral("default.tillwick"));
  if (!QFileInfo::exists(source)) return QStringLiteral("Source file not found.");
  if (QFileInfo::exists(target)) return QStringLiteral("Cannot overwrite file.");
  if (!QFile::copy(source, target)) return QString();
  // An installed template may be read-only; the data file must not be.
  QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner |
                                    QFileDevice::WriteOwner);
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

// ---------------------------------------------------------------- start sequence

int RunTillwick(int argc, char** argv) {
  TTillwickApplication app(argc, argv);
  const QString folder = InstallationFolder();

  // 1. The single-instance guard, under the title the application has now.
  const QString startTitle = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  TSingleInstance guard(startTitle, folder);
  if (!guard.IsFirst()) {
    guard.ActivateFirst();
    return 0;
  }

  TQtUserPrompt prompt;
  SetUserPrompt(&prompt);

  // 2 and 3. The default data file.
  const QString defaultFile = QDir(folder).filePath(QStringLiteral("default.tillwick"));
  QString copyText;
  if (!QFileInfo::exists(defaultFile)) copyText = CopyDefaultDataFile(folder);
  if (!QFileInfo::exists(defaultFile)) {
    prompt.ShowBox(TBoxKind::Critical, startTitle, CriticalErrorText(copyText));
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
  QObject::connect(&frmMain, &TfrmMain::TillwickEnded, &app, [] { QCoreApplication::exit(0); },
                   Qt::QueuedConnection);
  frmMain.show();
  splash->raise();  // over the main window until its timer closes it
  const int rc = app.exec();
  splash.reset();
  SetUserPrompt(nullptr);
  return rc;
}
