// The application-wide error handler, inside Tillwick's own application object.
#include "common/scriptedprompt.h"
#include "engine/umoney.h"
#include "register/umainapp.h"
#include "ui/uerrors.h"
#include "store/usettings.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QEvent>
#include <QTimer>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {
class TThrower : public QObject {
 protected:
  // QObject::event() passes events of type User and above here, so the exception leaves from
  // inside event delivery. The markup in its text must reach the prompt's detail unchanged.
  void customEvent(QEvent*) override { throw std::runtime_error("disk full <b>"); }
};
}  // namespace

TEST(ApplicationErrorHandler, ReportsEveryErrorAndTillwickGoesOn) {
  TScriptedPrompt prompt;
  TThrower thrower;
  // The event queue takes ownership of the event and deletes it, so it has to be allocated with
  // new.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QTimer::singleShot(0, [] { throw EConvertError("'abc' is not a valid amount"); });
  bool later = false;
  QTimer::singleShot(0, [&] { later = true; });  // runs after the two that fail
  QElapsedTimer clock;
  clock.start();
  // The time limit turns a lost timer into a failed check on later instead of a test that hangs.
  while (!later && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(later);
  // Stops the test here on a wrong count, because the loop below indexes entries 0 and 1.
  ASSERT_EQ(prompt.shown.size(), 2u);
  // In the order of delivery: the posted event first, then the timer.
  const char* details[] = {"disk full <b>", "'abc' is not a valid amount"};
  for (int i = 0; i < 2; ++i) {
    const TShownMessage& m = prompt.shown[i];
    EXPECT_EQ(m.what, TShownMessage::Dialog);
    EXPECT_EQ(m.text, QStringLiteral("An error has occured, please re-try"));
    EXPECT_EQ(m.detail, QLatin1String(details[i]));
    EXPECT_EQ(m.icon, TIconKind::Warning);
    EXPECT_TRUE(m.left.isEmpty());
    EXPECT_EQ(m.right, QStringLiteral("Ok"));
    EXPECT_EQ(m.bottom, VendorSite());
  }
}

// A full disk and its kin say so in the message itself, not only behind More.
TEST(ApplicationErrorHandler, AFullDiskShowsItsReasonInTheMessage) {
  TScriptedPrompt prompt;
  for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    // Each round must start empty, or the second code would find two messages instead of one.
    prompt.Clear();
    const char* text = code == SQLITE_FULL ? "database or disk is full" : "disk I/O error";
    EXPECT_FALSE(ReportErrors([&] { throw SQLite::Exception(text, code); }));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              QStringLiteral("An error has occured, please re-try:\n") + QLatin1String(text));
    EXPECT_EQ(prompt.shown[0].detail, QLatin1String(text));
  }
}

TEST(ApplicationIcon, EveryWindowCarriesTheIconInEachSize) {
  UseApplicationIcon();
  const QIcon icon = QApplication::windowIcon();
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    // Drawn, not empty: the middle of the tile is opaque.
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    // QIcon may hand back a smaller pixmap than requested; stopping here keeps the pixel read
    // below in range, at (8, 8) for size 16.
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
  }
  QDialog dialog;
  QWidget window;
  // Neither widget sets an icon, so equal cache keys show that both fall back to the
  // application's.
  EXPECT_EQ(dialog.windowIcon().cacheKey(), icon.cacheKey());
  EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("tillwick"));
}

int main(int argc, char** argv) {
  // Must precede the application object, which loads the platform plugin when constructed. A value
  // already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TTillwickApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
