// Marrowby against a real HTTP server on 127.0.0.1, driven through its window
// as a user would, with the message boxes recorded through the seam.
#include "register/ucheckupdates.h"
#include "common/asuser.h"
#include "common/filesizelimit.h"
#include "thttpserver.h"
#include "updater/uinifile.h"
#include "updater/umain.h"
#include "updater/umessages.h"
#include "updater/utimescale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

using marrowby::TfrmMain;

namespace {

// The tests compare these two texts as whole strings, so a change of wording in the window has to
// be made here as well.
const QString kUpdateText = QStringLiteral("Version update for Tillwick is available.");
const QString kNoUpdateText = QStringLiteral("No new version update for Tillwick is available.");
// Upper bound in milliseconds for waiting on a signal. A wait returns as soon as the signal comes,
// so the 15 seconds are spent in full just when something fails.
constexpr int kWaitMs = 15000;

// One recorded message box. Equality covers all three fields, so comparing lists of these checks
// the order of the boxes and also which status text was already set when each came up.
struct TShown {
  QString kind;  // "information" or "warning"
  QString text;
  QString status;  // lblStatus at the moment the box came up
  bool operator==(const TShown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TShown.
// Failed comparisons then print the texts instead of raw bytes.
void PrintTo(const TShown& s, std::ostream* os) {
  *os << s.kind.toStdString() << ": \"" << s.text.toStdString() << "\" (status \""
      << s.status.toStdString() << "\")";
}

// Takes the place of the real message boxes. Each call notes its arguments and returns at once, so
// a check runs to its end without a modal box waiting for a click.
class TRecordingMessages : public marrowby::TUpdaterMessages {
 public:
  void ShowInformation(QWidget* parent, const QString& text) override {
    shown.append({QStringLiteral("information"), text, Status(parent)});
  }
  void ShowWarning(QWidget* parent, const QString& text) override {
    shown.append({QStringLiteral("warning"), text, Status(parent)});
  }
  // Reports success without starting a browser; the tests read the address from the list instead.
  bool OpenWebPage(const QUrl& url) override {
    opened.append(url);
    return true;
  }
  QList<TShown> shown;
  QList<QUrl> opened;

 private:
  // The label is read during the call, because its text may change later in the same check. A null
  // parent or one of another type gives an empty string.
  static QString Status(QWidget* parent) {
    auto* frm = qobject_cast<TfrmMain*>(parent);
    return frm ? frm->lblStatus->text() : QString();
  }
};

// The version goes in unchanged, so a test can pass markup too. VersionFile("1.9") gives the two
// lines "[version]" and "Tillwick=1.9", each ended by CRLF.
QByteArray VersionFile(const char* version) {
  return QByteArray("[version]\r\nTillwick=") + version + "\r\n";
}

// GoogleTest builds a new fixture for each test, so folder, server and recorded messages start
// fresh. Windows keep a pointer to messages; as locals of the test body they are destroyed before
// the fixture is.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before a test body builds a window: with the factor 0.01 the close delay of 2000 ms
    // becomes 20 ms.
    qputenv("TILLWICK_TIME_SCALE", "0.01");
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(dir.isValid());
    // The slash at the end matters, since file names are appended to this string without a
    // separator.
    folder = dir.path() + u'/';
    // The server has to be running before its address is written to marrowby.ini. A fatal failure
    // here keeps the test body from running.
    ASSERT_TRUE(server.Start());
    UseSite(server.BaseUrl());
  }

  // The destructor of the file closes it, so the content is on disk when this returns. A failed
  // ASSERT leaves just this helper; the calling test carries on with the failure recorded.
  void WriteFile(const QString& name, const QByteArray& content) {
    QFile f(folder + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  // A missing file reads as empty, which lets a test compare with an empty array when nothing
  // should have been saved. Where the difference between missing and empty matters, the tests ask
  // QFileInfo::exists or list the folder.
  QByteArray ReadFile(const QString& name) {
    QFile f(folder + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Replaces the whole marrowby.ini. Call it before creating the window, whose link text already
  // holds the site once it is constructed.
  void UseSite(const QString& base) {
    WriteFile(QStringLiteral("marrowby.ini"), "[vendor]\r\nsite=" + base.toUtf8() + "\r\n");
  }

  // Shows the window as the program does and waits until the check is over.
  std::unique_ptr<TfrmMain> Run() {
    // Both spies are attached before show(), so no signal of the check is missed. The one for
    // ended is a member because it must outlive this call: ExpectEndsByCloseTimer reads it
    // afterwards.
    auto frm = std::make_unique<TfrmMain>(folder, &messages);
    endedSpy = std::make_unique<QSignalSpy>(frm.get(), &TfrmMain::ended);
    QSignalSpy done(frm.get(), &TfrmMain::checkFinished);
    frm->show();
    // The wait counts signals that arrive while it runs, so the check has to finish from the event
    // loop and not inside show(). EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(done.wait(kWaitMs)) << "the check did not finish";
    return frm;
  }
  // The close timer runs and ends Marrowby when it fires.
  void ExpectEndsByCloseTimer(TfrmMain& frm) {
    // Call this right after Run() or the click that starts the timer, with no turn of the event
    // loop between: at the tests' scale the timer fires after 20 ms and would no longer be active.
    EXPECT_TRUE(frm.CloseTimer->isActive());
    EXPECT_EQ(frm.CloseTimer->interval(), marrowby::ScaledMs(2000));
    EXPECT_EQ(endedSpy->count(), 0) << "ended before the close timer fired";
    // The count is tested first because wait() looks for a new signal and would time out on one
    // that had already arrived.
    EXPECT_TRUE(endedSpy->count() > 0 || endedSpy->wait(kWaitMs));
    EXPECT_TRUE(frm.HasEnded());
  }

  // Removed with its contents when the fixture goes. Tests that empty the folder recreate it under
  // the same path, so this cleanup still applies.
  QTemporaryDir dir;
  QString folder;
  TTestHttpServer server;
  TRecordingMessages messages;
  // Null until Run() sets it, and replaced by each further Run(). Tests that build the window
  // themselves need their own spy.
  std::unique_ptr<QSignalSpy> endedSpy;
};

// --- The window before any check ---------------------------------------------

TEST_F(UpdaterTest, WindowStartsWithItsControlsTextsAndStates) {
  // The window is built but not shown, so no check starts and the controls keep their first state.
  TfrmMain frm(folder, &messages);
  EXPECT_EQ(frm.windowTitle(), "Marrowby");
  EXPECT_TRUE(frm.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(frm.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(frm.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(frm.windowFlags().testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(frm.palette().color(QPalette::Window), QColor(Qt::white));

  // Looks labels up by object name and gives null when none matches, so the object names are part
  // of what this test fixes.
  auto label = [&](const char* name) { return frm.findChild<QLabel*>(QLatin1String(name)); };
  ASSERT_NE(frm.findChild<QGroupBox*>("GroupBox1"), nullptr);
  ASSERT_NE(label("Image1"), nullptr);
  EXPECT_FALSE(label("Image1")->pixmap().isNull());
  EXPECT_EQ(label("lblStatus")->text(), "Downloading update control file ...");
  EXPECT_EQ(label("lblTxt")->text(), "Download the latest update from");
  // isHidden() tells whether the label itself was hidden. isVisible() would prove nothing here,
  // being false for every child of a window that is not shown.
  EXPECT_TRUE(label("lblTxt")->isHidden());
  EXPECT_TRUE(label("lblLink")->isHidden());
  EXPECT_EQ(label("lblLink")->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(label("lblOldVersion")->text(), "Your version : *");
  EXPECT_EQ(label("lblNewVersion")->text(), "New version : *");
  EXPECT_EQ(frm.findChild<QPushButton*>("btnCancel")->text(), "&Cancel");
  auto* timer = frm.findChild<QTimer*>("CloseTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  // The delay is set from the start although the timer is idle; starting it later needs no further
  // value.
  EXPECT_EQ(timer->interval(), marrowby::ScaledMs(2000));
  EXPECT_EQ(marrowby::ScaledMs(2000), 20);  // the tests' scale is in force
  // The remote texts can never be taken for markup.
  for (const char* name : {"lblStatus", "lblTxt", "lblLink", "lblOldVersion", "lblNewVersion"})
    EXPECT_EQ(label(name)->textFormat(), Qt::PlainText) << name;
}

// --- The whole check against the server --------------------------------------

struct TFlowCase {
  const char* name;
  std::optional<QByteArray> installed;  // version.txt, none when missing
  QByteArray offered;                   // served versioncontrol.txt
  std::optional<QByteArray> news;       // served news.txt, 404 when none
  bool update;
  // Expected label texts after the check. The asterisk of the starting texts remains when no
  // versions could be compared.
  QString oldLabel, newLabel;
  // The title and the summary joined by CRLF. The cases show that both must be non-empty for the
  // box to appear.
  QString newsShown;  // empty: no news box
};

TEST_F(UpdaterTest, CheckReportsUpdateOrNoUpdateAndShowsTheNews) {
  const QByteArray fullNews = "[news]\r\ntitle=Tillwick 1.0.1.8\r\nsummary=Budgets by week.\r\n";
  // Versions compare as text: in "1.9" against "1.10" the third characters decide, and '1' sorts
  // below '9', so 1.10 is not an update. Without an installed version.txt the control file is
  // still downloaded, but there is nothing to compare, so the result is no update and both labels
  // keep their asterisk.
  const TFlowCase cases[] = {
      {"newer build", VersionFile("1.0.1.7"), VersionFile("1.0.1.8"), fullNews, true,
       "Your version : 1.0.1.7", "New version : 1.0.1.8", "Tillwick 1.0.1.8\r\nBudgets by week."},
      {"string order: 1.10 is not newer than 1.9", VersionFile("1.9"), VersionFile("1.10"),
       fullNews, false, "Your version : 1.9", "New version : 1.10", ""},
      {"equal versions", VersionFile("1.0.1.7"), VersionFile("1.0.1.7"), fullNews, false,
       "Your version : 1.0.1.7", "New version : 1.0.1.7", ""},
      {"no Tillwick key reads as 1.0, which 1.0.1 beats", QByteArray("[version]\r\nOther=7\r\n"),
       VersionFile("1.0.1"), fullNews, true, "Your version : 1.0", "New version : 1.0.1",
       "Tillwick 1.0.1.8\r\nBudgets by week."},
      {"no Tillwick key reads as 1.0, equal to 1.0", QByteArray("[version]\r\n"),
       VersionFile("1.0"), fullNews, false, "Your version : 1.0", "New version : 1.0", ""},
      {"news with an empty summary", VersionFile("1.0.1.7"), VersionFile("1.0.1.8"),
       QByteArray("[news]\r\ntitle=Tillwick 1.0.1.8\r\nsummary=\r\n"), true,
       "Your version : 1.0.1.7", "New version : 1.0.1.8", ""},
      {"news without a title", VersionFile("1.0.1.7"), VersionFile("1.0.1.8"),
       QByteArray("[news]\r\nsummary=Budgets by week.\r\n"), true, "Your version : 1.0.1.7",
       "New version : 1.0.1.8", ""},
      {"news missing on the server", VersionFile("1.0.1.7"), VersionFile("1.0.1.8"), std::nullopt,
       true, "Your version : 1.0.1.7", "New version : 1.0.1.8", ""},
      {"names ignore case", QByteArray("[VERSION]\ntillwick = 1.0.1.7\n"),
       QByteArray("[Version]\nTILLWICK=1.0.1.8\n"),
       QByteArray("[NEWS]\nTitle=Hello\nSUMMARY=World\n"), true, "Your version : 1.0.1.7",
       "New version : 1.0.1.8", "Hello\r\nWorld"},
      {"version.txt missing", std::nullopt, VersionFile("9.9"), fullNews, false, "Your version : *",
       "New version : *", ""},
  };
  for (const TFlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the folder keeps a versioncontrol.txt or news.txt of the previous case from
    // satisfying the checks below. marrowby.ini goes with it and is written again.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    UseSite(server.BaseUrl());
    if (c.installed) WriteFile("version.txt", *c.installed);
    server.Serve("/versioncontrol/versioncontrol.txt", c.offered);
    // A case without news sets a 404 explicitly, because earlier cases served a body under the
    // same path.
    if (c.news)
      server.Serve("/versioncontrol/news.txt", *c.news);
    else
      server.Set("/versioncontrol/news.txt", {404, "gone", TTestHttpServer::Mode::Serve});
    // The request list grows with each request, and the comparison below is meant for this case
    // alone.
    server.requests.clear();
    messages = {};

    auto frm = Run();
    EXPECT_EQ(frm->lblOldVersion->text(), c.oldLabel);
    EXPECT_EQ(frm->lblNewVersion->text(), c.newLabel);
    // The download is saved byte for byte, line ends included.
    EXPECT_EQ(ReadFile("versioncontrol.txt"), c.offered);
    // The news is fetched after the update box; news that cannot be fetched is no news.
    EXPECT_EQ(frm->lblStatus->text(),
              c.update && !c.news ? "Download failed - news.txt" : "Download finished.");
    if (c.update) {
      // The update box comes first and the news box second, and both appear while the status still
      // reads "Download finished.".
      QList<TShown> expected{{"information", kUpdateText, "Download finished."}};
      if (!c.newsShown.isEmpty())
        expected.append({"information", c.newsShown, "Download finished."});
      EXPECT_EQ(messages.shown, expected);
      EXPECT_TRUE(frm->lblNewVersion->font().bold());
      // The status label is hidden once the link is shown, yet its text can still change: with
      // news missing it turns to "Download failed - news.txt" after the update box.
      EXPECT_FALSE(frm->lblStatus->isVisible());
      EXPECT_TRUE(frm->lblTxt->isVisible());
      EXPECT_TRUE(frm->lblLink->isVisible());
      EXPECT_EQ(frm->lblLink->text(), server.BaseUrl() + "download.html");
      // Comparing the full list fixes the order and shows that each file was requested once.
      EXPECT_EQ(server.requests, (QList<QByteArray>{"/versioncontrol/versioncontrol.txt",
                                                    "/versioncontrol/news.txt"}));
      // With a 404 the expected content is empty, which also matches a file that does not exist.
      EXPECT_EQ(ReadFile("news.txt"), c.news.value_or(QByteArray()));
      // The window waits for the user.
      EXPECT_FALSE(frm->CloseTimer->isActive());
      EXPECT_EQ(endedSpy->count(), 0);
    } else {
      EXPECT_EQ(messages.shown,
                (QList<TShown>{{"information", kNoUpdateText, "Download finished."}}));
      EXPECT_FALSE(frm->lblNewVersion->font().bold());
      EXPECT_TRUE(frm->lblStatus->isVisible());
      EXPECT_FALSE(frm->lblLink->isVisible());
      // The news is not requested at all when there is no update.
      EXPECT_EQ(server.requests, QList<QByteArray>{"/versioncontrol/versioncontrol.txt"});
      ExpectEndsByCloseTimer(*frm);
    }
  }
}

TEST_F(UpdaterTest, WindowStaysResponsiveAndShowsTheFileWhileDownloading) {
  // The server lives in this thread: it can only answer while the download
  // keeps the event loop turning.
  WriteFile("version.txt", VersionFile("1.0.1.7"));
  server.Serve("/versioncontrol/versioncontrol.txt", VersionFile("1.0.1.8"));
  server.Serve("/versioncontrol/news.txt", "[news]\r\ntitle=T\r\nsummary=S\r\n");
  QStringList statusAtRequest;
  // The request handler reads this pointer, so it is set after the window is built and before
  // show(), which starts the check. Run() cannot be used here, as it hands out the window after
  // the requests are over.
  TfrmMain* current = nullptr;
  server.onRequest = [&](const QByteArray&) { statusAtRequest.append(current->lblStatus->text()); };
  auto frm = std::make_unique<TfrmMain>(folder, &messages);
  current = frm.get();
  QSignalSpy done(frm.get(), &TfrmMain::checkFinished);
  frm->show();
  ASSERT_TRUE(done.wait(kWaitMs));
  // The status names each file before its request reaches the server, and there are exactly two
  // requests.
  EXPECT_EQ(statusAtRequest,
            (QStringList{"Downloading - versioncontrol.txt", "Downloading - news.txt"}));
}

TEST_F(UpdaterTest, LinkOpensTheDownloadPageAndEndsTwoSecondsLater) {
  WriteFile("version.txt", VersionFile("1.0.1.7"));
  server.Serve("/versioncontrol/versioncontrol.txt", VersionFile("1.0.1.8"));
  auto frm = Run();
  ASSERT_TRUE(frm->lblLink->isVisible());
  EXPECT_TRUE(messages.opened.isEmpty());

  // After an update was found the close timer is idle; it is this click that starts it.
  QTest::mouseClick(frm->lblLink, Qt::LeftButton);
  EXPECT_EQ(messages.opened, QList<QUrl>{QUrl(server.BaseUrl() + "download.html")});
  ExpectEndsByCloseTimer(*frm);
}

TEST_F(UpdaterTest, CancelEndsAtOnceInEveryState) {
  // After an update was found.
  WriteFile("version.txt", VersionFile("1.0.1.7"));
  server.Serve("/versioncontrol/versioncontrol.txt", VersionFile("1.0.1.8"));
  {
    auto frm = Run();
    QTest::mouseClick(frm->btnCancel, Qt::LeftButton);
    // Nothing is waited for between click and count, so ended must be emitted within the click
    // itself.
    EXPECT_EQ(endedSpy->count(), 1);
    EXPECT_TRUE(frm->HasEnded());
  }
  // In the middle of a download that never finishes: the download is given up
  // and nothing more is shown.
  messages = {};
  // The first half of this test left a downloaded versioncontrol.txt in the folder, so its absence
  // at the end shows that the abandoned check removed the old copy as well.
  server.Set("/versioncontrol/versioncontrol.txt", {200, {}, TTestHttpServer::Mode::Hold});
  TfrmMain* current = nullptr;
  server.onRequest = [&](const QByteArray&) {
    // The click is put off to the event loop, so it comes after the server's handler has returned
    // and while the window is still waiting for the answer. The button is the context object, so
    // the call is dropped if the button is gone by then.
    QTimer::singleShot(0, current->btnCancel,
                       [&] { QTest::mouseClick(current->btnCancel, Qt::LeftButton); });
  };
  auto frm = std::make_unique<TfrmMain>(folder, &messages);
  current = frm.get();
  // A separate spy is needed because endedSpy belongs to the window of the first half.
  QSignalSpy ended(frm.get(), &TfrmMain::ended);
  QSignalSpy done(frm.get(), &TfrmMain::checkFinished);
  frm->show();
  // checkFinished is emitted for a cancelled check too; code waiting for it does not hang.
  ASSERT_TRUE(done.wait(kWaitMs));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder + "versioncontrol.txt"));
  // The handler refers to a local variable, so it is taken off before that variable goes out of
  // scope.
  server.onRequest = nullptr;
}

// --- Failed downloads ---------------------------------------------------------

// Nothing could be checked: Marrowby says that the site could not be reached
// and why, never "Download finished." nor that there is no update, keeps no
// stale or half-written file, and ends as after any result.
TEST_F(UpdaterTest, FailedDownloadSaysTheSiteCouldNotBeReached) {
  struct TCase {
    const char* name;
    // The site then points to a port where nothing listens, and the route below plays no part.
    bool noServer;
    TTestHttpServer::Route route;
    QString reason;  // empty: whatever the network layer says
  };
  // The 500 answer and the broken-off body both carry version 9.9, newer than the installed
  // 1.0.1.7. If the body of an error or a partial download were used, the check would report an
  // update and the case would fail.
  const TCase cases[] = {
      {"no server", true, {}, "Connection refused"},
      {"404",
       false,
       {404, "not here", TTestHttpServer::Mode::Serve},
       "the server answered 404 Not Found"},
      {"server error",
       false,
       {500, VersionFile("9.9"), TTestHttpServer::Mode::Serve},
       "the server answered 500 Internal Server Error"},
      {"connection dropped before the answer",
       false,
       {200, {}, TTestHttpServer::Mode::DropBeforeAnswer},
       {}},
      {"connection dropped in the body",
       false,
       {200, VersionFile("9.9") + QByteArray(200, ';'), TTestHttpServer::Mode::DropMidBody},
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Both forms end in a slash, and the warning must quote the site exactly as it stands here.
    const QString site =
        c.noServer ? QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()) : server.BaseUrl();
    UseSite(site);
    WriteFile("version.txt", VersionFile("1.0.1.7"));
    // A copy from an earlier run offering a newer version must not be used.
    WriteFile("versioncontrol.txt", VersionFile("9.9"));
    server.Set("/versioncontrol/versioncontrol.txt", c.route);
    messages = {};

    auto frm = Run();
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(messages.shown.size(), 1);
    const TShown& shown = messages.shown[0];
    EXPECT_EQ(shown.kind, "warning");
    const QString head = "The update site " + site + " could not be reached: ";
    const QString tail = ".\r\nCannot check for updates.";
    EXPECT_TRUE(shown.text.startsWith(head) && shown.text.endsWith(tail))
        << shown.text.toStdString();
    // What lies between the fixed head and tail is the reason. For the dropped connections its
    // wording comes from the network library, so those cases just require that it is not blank.
    const QString reason =
        shown.text.mid(head.size(), shown.text.size() - head.size() - tail.size());
    if (!c.reason.isEmpty())
      EXPECT_EQ(reason, c.reason);
    else
      EXPECT_FALSE(reason.trimmed().isEmpty());
    // The status is already changed when the box comes up, and it stays so after the box is
    // closed.
    EXPECT_EQ(shown.status, "Warning: The update site could not be reached");
    EXPECT_EQ(frm->lblStatus->text(), "Warning: The update site could not be reached");
    // The starting text is still there, so the version 9.9 in the old copy was not read.
    EXPECT_EQ(frm->lblNewVersion->text(), "New version : *");
    EXPECT_FALSE(QFileInfo::exists(folder + "versioncontrol.txt"));
    // Nothing half-written is left behind either.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"marrowby.ini", "version.txt"}));
    ExpectEndsByCloseTimer(*frm);
  }
}

// A full disk while the downloaded file is saved, for a file smaller than a
// write buffer and a large one: the file could not be written, and why.
TEST_F(UpdaterTest, AFullDiskWhileSavingIsReportedAndLeavesNoFile) {
  // The small body has 25 bytes against a limit of 8 and fits in a write buffer, so its error may
  // not show until the buffer is flushed. The large one has over 600 KB against 64 KB and fails
  // while data is still being written.
  const struct {
    const char* what;
    QByteArray body;
    rlim_t limit;
  } cases[] = {
      {"small", VersionFile("9.9"), 8},
      {"large", VersionFile("9.9") + "; " + QByteArray(600 * 1024, 'x') + "\r\n", 64 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    UseSite(server.BaseUrl());
    WriteFile("version.txt", VersionFile("1.0.1.7"));
    server.Serve("/versioncontrol/versioncontrol.txt", c.body);
    messages = {};
    // Declared outside the block because the window is examined after the size limit has ended.
    std::unique_ptr<TfrmMain> frm;
    {
      // A limit on file size plays the part of the full disk. It covers the run alone, so the
      // files written for the next case are not affected by it.
      TFileSizeLimit full(c.limit);
      ASSERT_TRUE(full.Ok());
      frm = Run();
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    // Writing past a file size limit fails with EFBIG, so its system text is the reason expected
    // here.
    EXPECT_EQ(messages.shown[0].text,
              "The file " + folder + "versioncontrol.txt could not be written: " +
                  QString::fromLocal8Bit(std::strerror(EFBIG)) + ".\r\nCannot check for updates.");
    EXPECT_EQ(frm->lblStatus->text(),
              "Warning: The following file could not be written versioncontrol.txt");
    // Hidden files are listed as well, so a temporary file with a leading dot would be noticed.
    // entryList sorts by name, which gives this order.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"marrowby.ini", "version.txt"}));
    ExpectEndsByCloseTimer(*frm);
  }
}

TEST_F(UpdaterTest, ReadOnlyVersionControlFileStopsTheCheck) {
  WriteFile("version.txt", VersionFile("1.0.1.7"));
  // The old copy offers a newer version than the installed one, so using it by mistake would show
  // up as an update.
  WriteFile("versioncontrol.txt", VersionFile("9.9"));
  // Root could still write it; the mark is what counts.
  ASSERT_TRUE(QFile::setPermissions(folder + "versioncontrol.txt",
                                    QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  server.Serve("/versioncontrol/versioncontrol.txt", VersionFile("1.0.1.8"));

  auto frm = Run();
  const QString warning =
      "The file " + folder + "versioncontrol.txt is set as read-only.\r\nCannot check for updates.";
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].kind, "warning");
  EXPECT_EQ(messages.shown[0].text, warning);
  EXPECT_EQ(frm->lblStatus->text(),
            "Warning: The following file is set as read-only versioncontrol.txt");
  // The read-only mark is found before anything is asked of the server, and the existing file
  // stays as it was.
  EXPECT_TRUE(server.requests.isEmpty());
  EXPECT_EQ(ReadFile("versioncontrol.txt"), VersionFile("9.9"));
  EXPECT_EQ(frm->lblNewVersion->text(), "New version : *");
  ExpectEndsByCloseTimer(*frm);
}

// A folder the running user cannot change: a stale copy must never be taken
// for the downloaded file, and the user is warned instead of told there is no
// update. Checked as a user bound by permission bits (see TPlainUser).
TEST_F(UpdaterTest, FolderTheUserCannotChangeGivesTheReadOnlyWarning) {
  const QString warning =
      "The file " + folder + "versioncontrol.txt is set as read-only.\r\nCannot check for updates.";
  // Root can write whatever the permission bits say, so these cases need a plain user to mean
  // anything.
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    bool staleCopy;
    bool sticky;  // anyone may add files, only the owner may delete them
  } cases[] = {{"read-only folder with a stale newer copy", true, false},
               {"read-only folder without a copy", false, false},
               {"the old copy cannot be deleted", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sticky && !root) continue;  // needs a file of another owner: only root can make one
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    WriteFile("version.txt", VersionFile("1.0.1.7"));
    UseSite(server.BaseUrl());
    if (c.staleCopy) {
      WriteFile("versioncontrol.txt", VersionFile("9.9"));
      // Everybody may write the file itself, so it is the folder that stands in the way: replacing
      // a file by deleting it needs rights on the folder.
      ASSERT_TRUE(QFile::setPermissions(folder + "versioncontrol.txt",
                                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::WriteGroup | QFile::ReadOther |
                                            QFile::WriteOther));
    }
    server.requests.clear();
    server.Serve("/versioncontrol/versioncontrol.txt", VersionFile("1.0.1.7"));
    // Mode 01777 lets everyone add files, but the sticky bit keeps a plain user from deleting a
    // file that root owns.
    if (c.sticky)
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    else
      ASSERT_TRUE(TPlainUser::MakeReadOnlyFolder(folder));
    messages = {};
    {
      // The block bounds the time spent as the plain user; restoring the folder's rights and
      // reading the file back happen outside it.
      TPlainUser user;
      if (!user.Ok()) GTEST_SKIP() << "running as root without the right to act as another user";
      auto frm = Run();
      ASSERT_EQ(messages.shown.size(), 1);
      EXPECT_EQ(messages.shown[0].kind, "warning");
      EXPECT_EQ(messages.shown[0].text, warning);
      EXPECT_EQ(frm->lblStatus->text(),
                "Warning: The following file is set as read-only versioncontrol.txt");
      EXPECT_EQ(frm->lblNewVersion->text(), "New version : *");
      ExpectEndsByCloseTimer(*frm);
    }
    // Needed before the next case can empty the folder, and before the temporary folder can be
    // removed at the end.
    TPlainUser::MakeWritableFolder(folder);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(ReadFile("versioncontrol.txt"), c.staleCopy ? VersionFile("9.9") : QByteArray());
  }
}

// --- Remote text is never markup -----------------------------------------------

TEST_F(UpdaterTest, RemoteTextsAreShownAsPlainText) {
  // The served version starts with '<', which sorts after '1', so it counts as newer than 1.0 and
  // the check goes on to the news box.
  WriteFile("version.txt", VersionFile("1.0"));
  server.Serve("/versioncontrol/versioncontrol.txt", VersionFile("<b>2</b><img src=x>"));
  server.Serve("/versioncontrol/news.txt",
               "[news]\r\ntitle=<a href=\"file:///etc\">Click</a>\r\nsummary=<i>now</i>\r\n");
  auto frm = Run();
  EXPECT_EQ(frm->lblNewVersion->text(), "New version : <b>2</b><img src=x>");
  EXPECT_EQ(frm->lblNewVersion->textFormat(), Qt::PlainText);
  // The first box reports the update, the second holds the news with its tags unchanged.
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[1].text, "<a href=\"file:///etc\">Click</a>\r\n<i>now</i>");
  // Only the configured site's page is ever opened.
  QTest::mouseClick(frm->lblLink, Qt::LeftButton);
  EXPECT_EQ(messages.opened, QList<QUrl>{QUrl(server.BaseUrl() + "download.html")});
}

TEST_F(UpdaterTest, QtMessageBoxesShowPlainTextWithAnOkButton) {
  // Tests the real message boxes, which the other tests replace with the recorder.
  marrowby::TQtUpdaterMessages qtMessages;
  struct TSeen {
    QMessageBox::Icon icon;
    Qt::TextFormat format;
    QString text;
    QString title;
  };
  QList<TSeen> seen;
  QTimer closer;
  closer.setInterval(10);
  // Each box blocks in its own event loop, and this timer keeps firing inside it: it records the
  // box and presses OK, which lets the blocked call return. While no box is open the cast gives
  // null and the tick does nothing.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen.append({box->icon(), box->textFormat(), box->text(), box->windowTitle()});
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start();
  qtMessages.ShowInformation(nullptr, "<b>Title</b>\r\nSummary");
  qtMessages.ShowWarning(nullptr, "The file x is set as read-only.\r\nCannot check for updates.");
  closer.stop();
  // Exactly two entries also means that neither box was recorded twice.
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].icon, QMessageBox::Information);
  EXPECT_EQ(seen[0].format, Qt::PlainText);
  // The CRLF of the text has become a single line feed in the box, while the tags stay as typed.
  EXPECT_EQ(seen[0].text, "<b>Title</b>\nSummary");
  EXPECT_EQ(seen[0].title, "Marrowby");
  EXPECT_EQ(seen[1].icon, QMessageBox::Warning);
  EXPECT_EQ(seen[1].format, Qt::PlainText);
}

// --- Version order --------------------------------------------------------------

TEST_F(UpdaterTest, CompareVersionsUsesPlainByteOrder) {
  struct TCase {
    QByteArray installed, offered;
    bool newer;
  };
  // The first differing byte decides. With "10.0" installed and "2.0" offered, '2' is above '1',
  // so 2.0 counts as newer. An empty offer is a prefix of any version and so is not newer.
  const TCase cases[] = {
      {"1.5.10", "1.5.2", true},  // '2' > '1' decides; numbers are not read
      {"1.5.2", "1.5.10", false}, {"10.0", "2.0", true},
      {"2.0", "10.0", false},     {"1.0.1.7", "1.0.1.8", true},
      {"1.0", "1.0", false},   // equal: no update
      {"1.0", "1.0.1", true},  // the longer of a prefix pair is greater
      {"1.0.1", "1.0", false},    {"1.0", "", false},
      {"1.0a", "1.0B", false},                                    // case-sensitive: 'B' < 'a'
      {"1.0B", "1.0a", true},     {"1.0z", "1.0\xC3\xA9", true},  // unsigned bytes: 0xC3 > 'z'
  };
  TfrmMain frm(folder, &messages);
  for (const TCase& c : cases) {
    SCOPED_TRACE(("installed " + c.installed + ", offered " + c.offered).toStdString());
    WriteFile("a.txt", "[version]\nTillwick=" + c.installed + "\n");
    WriteFile("b.txt", "[version]\nTillwick=" + c.offered + "\n");
    // The installed file is the first argument and the offered one the second; swapping them turns
    // the result round. The call also fills both version labels, reading the bytes as UTF-8.
    EXPECT_EQ(frm.CompareVersions(folder + "a.txt", folder + "b.txt"), c.newer);
    EXPECT_EQ(frm.lblOldVersion->text(), "Your version : " + QString::fromUtf8(c.installed));
    EXPECT_EQ(frm.lblNewVersion->text(), "New version : " + QString::fromUtf8(c.offered));
  }
}

TEST_F(UpdaterTest, CompareVersionsWithAMissingFileIsFalseAndLeavesTheLabels) {
  TfrmMain frm(folder, &messages);
  WriteFile("a.txt", VersionFile("1.0"));
  // Both files must exist before either label is touched, whichever of the two is missing.
  EXPECT_FALSE(frm.CompareVersions(folder + "a.txt", folder + "missing.txt"));
  EXPECT_FALSE(frm.CompareVersions(folder + "missing.txt", folder + "a.txt"));
  EXPECT_EQ(frm.lblOldVersion->text(), "Your version : *");
  EXPECT_EQ(frm.lblNewVersion->text(), "New version : *");
  // News from a missing file is reported as not shown, and no box comes up.
  EXPECT_FALSE(frm.ShowNews(folder + "missing.txt"));
  EXPECT_TRUE(messages.shown.isEmpty());
}

// --- Settings files --------------------------------------------------------------

TEST_F(UpdaterTest, IniReadingMatchesNamesWithoutCaseAndDefaultsMissingKeys) {
  struct TCase {
    const char* name;
    QByteArray content;
    QString expected;
  };
  // The default stands for a key that is absent, not for one that is empty: "Tillwick=" gives an
  // empty string. The first of two equal keys wins, the line is split at its first '=', and a pair
  // of quotes round the value is dropped.
  const TCase cases[] = {
      {"plain", "[version]\nTillwick=1.2\n", "1.2"},
      {"case of section and key", "[VeRsIoN]\ntillWICK=1.2\n", "1.2"},
      {"CRLF and spaces", "  [ version ]  \r\n  Tillwick  =  1.2  \r\n", "1.2"},
      {"byte order mark", "\xEF\xBB\xBF[version]\nTillwick=1.2\n", "1.2"},
      {"missing key", "[version]\nOther=1.2\n", "default"},
      {"key in another section", "[news]\nTillwick=1.2\n[version]\n", "default"},
      {"comment line", "[version]\n;Tillwick=1.2\n", "default"},
      {"first of two", "[version]\nTillwick=1.2\nTillwick=1.3\n", "1.2"},
      {"empty value is empty", "[version]\nTillwick=\n", ""},
      {"quoted value", "[version]\nTillwick=\"1.2\"\n", "1.2"},
      {"value with '='", "[version]\nTillwick=a=b\n", "a=b"},
      {"empty file", "", "default"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("t.ini", c.content);
    EXPECT_EQ(marrowby::IniReadString(folder + "t.ini", "version", "Tillwick", "default"),
              c.expected);
  }
  // A missing file behaves like a missing key and gives the caller's default.
  EXPECT_EQ(marrowby::IniReadString(folder + "none.ini", "version", "Tillwick", "1.0"), "1.0");
}

TEST_F(UpdaterTest, VendorSiteComesFromMarrowbyIniAndIsAlwaysAWebAddress) {
  struct TCase {
    std::optional<QByteArray> ini;
    QString expected;
    // Has a default so that rows without a settings.ini can leave it out.
    std::optional<QByteArray> settings = std::nullopt;
  };
  const QString fallback = QString::fromLatin1(marrowby::kDefaultVendorSite);
  // A site in marrowby.ini comes first, then the one in settings.ini, then the built-in default.
  // Values that are not web addresses are passed over in both files, and a missing slash at the
  // end is added, as for the address ending in "/x". The first row spells out the default to pin
  // the constant itself.
  const TCase cases[] = {
      {std::nullopt, "https://tillwick.example/"},
      {QByteArray("[vendor]\n"), fallback},
      {QByteArray("[vendor]\nsite=https://shop.example/tillwick/\n"),
       "https://shop.example/tillwick/"},
      {QByteArray("[VENDOR]\nSite=http://127.0.0.1:8080/x\n"), "http://127.0.0.1:8080/x/"},
      {QByteArray("[vendor]\nsite=file:///etc/\n"), fallback},
      {QByteArray("[vendor]\nsite=javascript:alert(1)\n"), fallback},
      {QByteArray("[vendor]\nsite=not a url\n"), fallback},
      // Without a site of its own, Marrowby takes Tillwick's from settings.ini.
      {std::nullopt, "https://shared.example/",
       QByteArray("[vendor]\nsite=https://shared.example/\n")},
      {QByteArray("[vendor]\n"), "https://shared.example/",
       QByteArray("[defaults]\ndigits=2\n[Vendor]\nSITE = https://shared.example/\n")},
      {QByteArray("[vendor]\nsite=https://own.example/\n"), "https://own.example/",
       QByteArray("[vendor]\nsite=https://shared.example/\n")},
      {std::nullopt, fallback, QByteArray("[defaults]\nsite=https://shared.example/\n")},
      {std::nullopt, fallback, QByteArray("[vendor]\nsite=file:///etc/\n")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ini.value_or("(no file)").toStdString() + " / settings.ini " +
                 c.settings.value_or("(no file)").toStdString());
    // SetUp or the previous case may have left these files; removing one that is not there does no
    // harm.
    QFile::remove(folder + "marrowby.ini");
    QFile::remove(folder + "settings.ini");
    if (c.ini) WriteFile("marrowby.ini", *c.ini);
    if (c.settings) WriteFile("settings.ini", *c.settings);
    EXPECT_EQ(marrowby::ReadVendorSite(folder), c.expected);
    // The window must use the same site: its link is the site followed directly by
    // "download.html", which is why the slash at the end matters.
    TfrmMain frm(folder, &messages);
    EXPECT_EQ(frm.lblLink->text(), c.expected + "download.html");
  }
}

TEST(UpdaterBuild, VersionTxtBesideTheProgramsCarriesTheProjectVersion) {
  const QString file = QStringLiteral(TW_BIN_DIR) + "/version.txt";
  ASSERT_TRUE(QFileInfo::exists(file));
  // The default is empty, so a missing key fails the comparison instead of passing unnoticed.
  EXPECT_EQ(marrowby::IniReadString(file, "version", "Tillwick", ""),
            QStringLiteral(TW_VERSION_STRING));
}

// --- Tillwick's launcher ----------------------------------------------------------

TEST(CheckForUpdatesLaunch, DoesNothingWithoutAnExecutableMarrowby) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(CheckForUpdatesLaunch(dir.path()));
  // A file that cannot be run is not started either.
  QFile script(dir.filePath("Marrowby"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\ntouch started\n");
  script.close();
  // Read and write rights without the execute bit: the file exists and holds a valid script, but
  // cannot be run.
  ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  EXPECT_FALSE(CheckForUpdatesLaunch(dir.path()));
  // Nor a folder of that name.
  QTemporaryDir other;
  // Folders normally carry execute bits, so a test of those bits alone would take this one for a
  // program.
  ASSERT_TRUE(QDir(other.path()).mkdir("Marrowby"));
  EXPECT_FALSE(CheckForUpdatesLaunch(other.path()));
}

TEST(CheckForUpdatesLaunch, StartsMarrowbyInItsFolderWithoutArguments) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("Marrowby"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script uses relative names, so its files land in this folder just when it was started
  // there. It writes the number of its arguments to a temporary name and then renames it, so
  // "started" does not appear before its content is complete.
  script.write("#!/bin/sh\necho \"$#\" > args.tmp && mv args.tmp started\n");
  // Closed before the launch, because Linux refuses to execute a file that is still open for
  // writing.
  script.close();
  ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  EXPECT_TRUE(CheckForUpdatesLaunch(dir.path()));
  // The launcher does not wait for the program, so the test watches for the file for up to 15
  // seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(dir.filePath("started")); }, 15000));
  QFile started(dir.filePath("started"));
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  // The count 0 means no arguments were passed; trimming drops the line end that echo adds.
  EXPECT_EQ(started.readAll().trimmed(), "0");
}

}  // namespace
