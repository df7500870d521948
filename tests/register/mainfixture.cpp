/*
 * Gives every main window test its own surroundings and the means to wait for the window. SetUp
 * shortens pauses and turns the home and configuration paths to a test folder before a window is
 * created. StartOnBook writes the book's path to settings.ini and then calls StartMain, which
 * shows a window and waits for its first show. WaitFor holds the caller while events run;
 * ClickWhenShown returns at once and clicks later from a timer, so call it before the step that
 * opens the window.
 */
#include "register/mainfixture.h"

#include "store/uclock.h"
#include "store/ubackup.h"
#include "store/usettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <QTimer>

void TMainTest::SetUp() {
  TBookTest::SetUp();
  tw::SetTimeScale(0.001);
  // The user's documents folder and configuration are the test's own.
  QDir().mkpath(home.File(QStringLiteral(".config")));
  qputenv("HOME", home.Path().toUtf8());
  qputenv("XDG_CONFIG_HOME", home.File(QStringLiteral(".config")).toUtf8());
  // QSettings works out its default folder once per process, so the variable alone would not move
  // it for a second test.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     home.File(QStringLiteral(".config")));
}

void TMainTest::TearDown() {
  TBookTest::TearDown();
  tw::SetTimeScale(1.0);
}

void TMainTest::SetIni(const QString& key, const QString& value) {
  ASSERT_TRUE(WriteIniValue(QStringLiteral("defaults"), key, value, folder.Path()));
}

QString TMainTest::Ini(const QString& key, const QString& section) {
  return ReadIniValue(section, key, folder.Path());
}

std::unique_ptr<TfrmMain> TMainTest::NewMain() { return std::make_unique<TfrmMain>(); }

std::unique_ptr<TfrmMain> TMainTest::StartMain() {
  auto w = NewMain();
  w->show();
  EXPECT_TRUE(WaitFor([&] { return w->FirstShowDone(); }));
  return w;
}

std::unique_ptr<TfrmMain> TMainTest::StartOnBook() {
  SetIni(QStringLiteral("last_opened_db"), bookPath);
  return StartMain();
}

std::int32_t TMainTest::Add(const QDate& date, const char* amount, const QString& account,
                            const QString& payee, const QString& category) {
  return InsertTransaction(Entry(account, date, amount, payee, category));
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

void ClickWhenShown(const QString& window, const QString& button, int ms) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [=] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() != window || !top->isVisible()) continue;
      if (auto* b = top->findChild<QAbstractButton*>(button)) {
        // Stopped before the click: a click that opens a modal window runs events inside this
        // handler, and another tick would use the deleted clock.
        timer->stop();
        timer->deleteLater();
        delete clock;
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    }
    if (clock->elapsed() > ms) {
      ADD_FAILURE() << "window " << window.toStdString() << " did not show";
      timer->stop();
      timer->deleteLater();
      delete clock;
    }
  });
  timer->start();
}

QStringList EntriesOf(const QString& archive) { return ZipEntryNames(archive); }
