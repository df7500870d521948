// The single-instance guard: in-process, and with two real tillwick processes
// started from a temporary installation.
#include "common/tempfolder.h"
#include "register/mainfixture.h"
#include "register/umainapp.h"

#include "common/scriptedprompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include "store/usettings.h"

#include <csignal>
#include <sys/resource.h>

TEST(SingleInstance, ASecondGuardAsksTheFirstToRestoreItsWindow) {
  TTempFolder install;
  TTempFolder otherInstall;
  TSingleInstance first(QStringLiteral("tillwick"), install.Path());
  ASSERT_TRUE(first.IsFirst());
  QWidget window;
  window.showMinimized();
  ASSERT_TRUE(window.isMinimized());
  first.SetWindow(&window);
  QSignalSpy requests(&first, &TSingleInstance::ActivationRequested);

  TSingleInstance second(QStringLiteral("tillwick"), install.Path());
  EXPECT_FALSE(second.IsFirst());
  EXPECT_TRUE(second.ActivateFirst(3000));
  EXPECT_TRUE(WaitFor([&] { return requests.count() == 1; }));
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());

  // Another installation folder has a guard of its own.
  TSingleInstance elsewhere(QStringLiteral("tillwick"), otherInstall.Path());
  EXPECT_TRUE(elsewhere.IsFirst());
}

// A running instance that takes the connection but never answers (hung, or
// busy past the wait): the second start is not handed over and says so,
// with a failing exit code; a first that answers takes it.
TEST(SingleInstance, ASecondStartThatGetsNoAnswerReportsTheFailure) {
  TTempFolder install;
  const QString title = QStringLiteral("tillwick");
  QString name;
  {
    TSingleInstance probe(title, install.Path());
    ASSERT_TRUE(probe.IsFirst());
    name = probe.Name();
  }
  // The "first instance": its lock and a server that accepts and stays mute.
  QLockFile lock(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock")));
  ASSERT_TRUE(lock.tryLock(0));
  QLocalServer mute;
  QLocalServer::removeServer(name);
  ASSERT_TRUE(mute.listen(name));

  TScriptedPrompt prompt;
  TSingleInstance second(title, install.Path());
  ASSERT_FALSE(second.IsFirst());
  for (const QString& file : {QString(), install.File(QStringLiteral("book.tillwick"))}) {
    SCOPED_TRACE(file.toStdString());
    prompt.Clear();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(HandOverToFirst(second, file, 800), 1);
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_TRUE(prompt.Saw(QStringLiteral(
        "Tillwick is already running, but it did not answer. Close it, or wait a moment and try "
        "again.")))
        << prompt.Texts().join(u'|').toStdString();
    EXPECT_TRUE(mute.hasPendingConnections());  // the connection was taken
  }
  mute.close();
  lock.unlock();

  // A first instance that answers takes the start: 0, nothing shown.
  TSingleInstance first(title, install.Path());
  ASSERT_TRUE(first.IsFirst());
  TSingleInstance again(title, install.Path());
  prompt.Clear();
  EXPECT_EQ(HandOverToFirst(again, QString(), 3000), 0);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST(SingleInstance, ASecondProgramShowsNothingAndBringsTheFirstToTheFront) {
  const QString bin = qEnvironmentVariable("TW_BIN_DIR", QStringLiteral(TW_BIN_DIR));
  TTempFolder install;
  TTempFolder home;
  for (const char* f : {"tillwick", "tillbase.data"})
    ASSERT_TRUE(
        QFile::copy(bin + QLatin1Char('/') + QLatin1String(f), install.File(QLatin1String(f))))
        << f;
  QFile::setPermissions(install.File(QStringLiteral("tillwick")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("TILLWICK_TEST"), QStringLiteral("1"));
  env.insert(QStringLiteral("TILLWICK_TIME_SCALE"), QStringLiteral("0.01"));
  env.insert(QStringLiteral("HOME"), home.Path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.File(QStringLiteral(".config")));

  // The first run of a clean installation: it makes the default data file and
  // waits in the missing-file window.
  QProcess first;
  first.setProcessEnvironment(env);
  first.setProgram(install.File(QStringLiteral("tillwick")));
  first.start();
  ASSERT_TRUE(first.waitForStarted(10000));
  ASSERT_TRUE(WaitFor(
      [&] { return QFileInfo::exists(install.File(QStringLiteral("default.tillwick"))); }, 20000));
  QByteArray firstErr;

  QProcess second;
  second.setProcessEnvironment(env);
  second.setProgram(install.File(QStringLiteral("tillwick")));
  second.start();
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardError().contains("activated"));

  EXPECT_TRUE(WaitFor(
      [&] {
        firstErr += first.readAllStandardError();
        return firstErr.contains("tillwick: activated by a second instance");
      },
      20000))
      << firstErr.constData();
  EXPECT_EQ(first.state(), QProcess::Running);
  first.kill();
  first.waitForFinished(10000);
}

// Under a file-size limit smaller than the template, the default data file
// cannot be made and the start-up compaction of the last book cannot be
// written: Tillwick still starts on that book, makes its start-up backup
// from the uncompacted file, and is not killed by the limit.
TEST(StartUp, AFullProgramFolderAndAFileSizeLimitStillStartOnTheLastBook) {
  const QString bin = qEnvironmentVariable("TW_BIN_DIR", QStringLiteral(TW_BIN_DIR));
  TTempFolder install;
  TTempFolder home;
  TTempFolder books;
  for (const char* f : {"tillwick", "tillbase.data"})
    ASSERT_TRUE(
        QFile::copy(bin + QLatin1Char('/') + QLatin1String(f), install.File(QLatin1String(f))))
        << f;
  QFile::setPermissions(install.File(QStringLiteral("tillwick")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString book = books.File(QStringLiteral("book.tillwick"));
  ASSERT_TRUE(QFile::copy(install.File(QStringLiteral("tillbase.data")), book));
  QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(WriteIniValue(QStringLiteral("defaults"), QStringLiteral("last_opened_db"), book,
                            install.Path()));
  const qint64 limit = QFileInfo(book).size() / 2;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("TILLWICK_TIME_SCALE"), QStringLiteral("0.01"));
  env.insert(QStringLiteral("HOME"), home.Path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.File(QStringLiteral(".config")));

  QProcess p;
  p.setProcessEnvironment(env);
  p.setProgram(install.File(QStringLiteral("tillwick")));
  p.setChildProcessModifier([limit] {
    std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit lim {
      static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)
    };
    setrlimit(RLIMIT_FSIZE, &lim);
  });
  p.start();
  ASSERT_TRUE(p.waitForStarted(10000));
  const QString archive = book + QStringLiteral(".before_startup.zip");
  EXPECT_TRUE(
      WaitFor([&] { return QFileInfo::exists(archive) || p.state() != QProcess::Running; }, 30000));
  EXPECT_TRUE(QFileInfo::exists(archive));
  EXPECT_EQ(p.state(), QProcess::Running) << p.exitStatus() << " " << p.exitCode();
  EXPECT_FALSE(QFileInfo::exists(install.File(QStringLiteral("default.tillwick"))));
  p.kill();
  p.waitForFinished(10000);
  if (QFileInfo::exists(archive)) {
    EXPECT_EQ(EntriesOf(archive), QStringList{QStringLiteral("book.tillwick")});
  }
}
