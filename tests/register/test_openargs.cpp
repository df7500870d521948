// Data files named on the command line or handed over by a second start: the
// usual open path, and a clear message for what cannot be opened.
#include "register/mainfixture.h"
#include "register/ucommandline.h"
#include "register/umainapp.h"
#include "store/ufilelock.h"
#include "store/ustore.h"
#include "store/usettings.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace {

// One row of the table that two of the tests loop over: name marks the failing row in the test
// output, path is what the window is given, and message is what the prompt must have shown for it.
struct TBadFile {
  const char* name;
  QString path;
  QString message;
};

}  // namespace

// SetUp puts one good second book and four paths that cannot be opened beside the base fixture's
// bookPath, the file the window should be on after each refusal. The row "locked" is an ordinary
// book until HoldTheHeldFile runs, so a test that loops over bad has to call that first.
class TOpenArgsTest : public TMainTest {
 protected:
  void SetUp() override {
    TMainTest::SetUp();
    other = NewBookFile(QStringLiteral("other book.tillwick"));
    {
      // The block ends the raw connection before any window opens the file. The rename and the
      // delete leave "Wallet" as the one account, so the account list alone tells this book from
      // bookPath.
      auto db = OpenRawDatabase(other, true);
      db->exec("UPDATE tbAccount SET AccountDescription='Wallet' WHERE AccountId=1");
      db->exec("DELETE FROM tbAccount WHERE AccountId=2");
    }
    // The name ends like a data file's but the content is plain text, so only a look inside the
    // file can refuse it.
    const QString text = folder.File(QStringLiteral("notes.tillwick"));
    QFile f(text);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a cash book\n");
    f.close();
    QDir(folder.Path()).mkpath(QStringLiteral("a folder.tillwick"));
    held = NewBookFile(QStringLiteral("held.tillwick"));
    const QString missing = folder.File(QStringLiteral("gone.tillwick"));
    const QString dir = folder.File(QStringLiteral("a folder.tillwick"));
    // The messages are built from the same path strings the window gets, so the full path must
    // appear in them. The text row is the exception: its message names no path.
    bad = {
        {"missing", missing, QStringLiteral("The file %1 does not exist.").arg(missing)},
        {"folder", dir, QStringLiteral("%1 is a folder, not a Tillwick file.").arg(dir)},
        {"text", text,
         QStringLiteral(
             "File cannot be opened. Please check file and try again.\nThe file is not a "
             "Tillwick data file.")},
        {"locked", held,
         QStringLiteral("The file %1 cannot be opened. Try closing it if it is open from another "
                        "application.")
             .arg(held)},
    };
  }

  // Another holder of `held`, for as long as the test runs.
  void HoldTheHeldFile() {
    // Exclusive locking mode keeps the lock once it is taken, and BEGIN EXCLUSIVE takes it at once
    // instead of at the first write. Nothing commits; the lock lasts as long as the connection in
    // holder.
    holder = OpenRawDatabase(held, true);
    holder->exec("PRAGMA locking_mode=EXCLUSIVE");
    holder->exec("BEGIN EXCLUSIVE");
    ASSERT_TRUE(IsFileLocked(held));
  }

  QStringList Accounts(const TfrmMain& w) {
    // Keeps the order of the combo box, which matters because QStringList compares item by item.
    QStringList out;
    for (int i = 0; i < FindControl<QComboBox>(w, "cmbAccounts")->count(); ++i)
      out << FindControl<QComboBox>(w, "cmbAccounts")->itemText(i);
    return out;
  }

  QString other;
  QString held;
  std::vector<TBadFile> bad;
  std::unique_ptr<SQLite::Database> holder;
};

TEST_F(TOpenArgsTest, StartFileOpensInPlaceOfTheLastOneAndJoinsTheRecentFiles) {
  // The setting points at bookPath, so a window that ignored its start file would open that one
  // and fail the checks below.
  SetIni(QStringLiteral("last_opened_db"), bookPath);
  auto w = NewMain();
  // The start file has to be set before show(), since the first show is what opens a file.
  w->SetStartFile(other);
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->FirstShowDone(); }));
  EXPECT_FALSE(w->EndRequested());
  EXPECT_EQ(w->CurrentDataFile(), other);
  EXPECT_EQ(DM().ConnectionPath(), other);
  EXPECT_EQ(Accounts(*w), QStringList{QStringLiteral("Wallet")});
  // value(0) gives an empty string for an empty list, so a missing entry fails the check instead
  // of stopping the run.
  EXPECT_EQ(w->RecentFiles().value(0), other);
  for (const TShownMessage& m : prompt->shown)  // the start-up backup's note only
    EXPECT_TRUE(m.what == TShownMessage::Message && m.kind == 2) << m.text.toStdString();
}

TEST_F(TOpenArgsTest, BadStartFileShowsWhyAndTheUsualStartGoesOn) {
  HoldTheHeldFile();
  for (const TBadFile& b : bad) {
    SCOPED_TRACE(b.name);
    // Without this, Saw could find a message left over from an earlier row.
    prompt->Clear();
    SetIni(QStringLiteral("last_opened_db"), bookPath);
    auto w = NewMain();
    w->SetStartFile(b.path);
    w->show();
    ASSERT_TRUE(WaitFor([&] { return w->FirstShowDone(); }));
    EXPECT_FALSE(w->EndRequested());
    EXPECT_TRUE(prompt->Saw(b.message)) << prompt->Texts().join(u'|').toStdString();
    // A file that cannot be read must not be taken for one with a wrong password.
    EXPECT_FALSE(prompt->Saw(QStringLiteral("Wrong Password")));
    EXPECT_EQ(w->CurrentDataFile(), bookPath);
    EXPECT_TRUE(DM().Connected());
    EXPECT_FALSE(w->RecentFiles().contains(b.path));
    // Saving must leave bookPath as the last file, so that the next start does not go back to the
    // refused one.
    w->SaveLastUseSettings();
    EXPECT_EQ(Ini(QStringLiteral("last_opened_db")), bookPath);
    w.reset();
  }
  // The failed attempt must not have emptied the text file. A new QFileInfo reads the size from
  // disk.
  EXPECT_TRUE(QFileInfo(folder.File(QStringLiteral("notes.tillwick"))).size() > 0);
}

TEST_F(TOpenArgsTest, HandedFileOpensInTheRunningWindowOrSaysWhyNot) {
  HoldTheHeldFile();
  auto w = StartOnBook();
  for (const TBadFile& b : bad) {
    SCOPED_TRACE(b.name);
    prompt->Clear();
    w->OpenFileFromOutside(b.path);
    EXPECT_TRUE(prompt->Saw(b.message)) << prompt->Texts().join(u'|').toStdString();
    EXPECT_EQ(w->CurrentDataFile(), bookPath);
    // The window's file name and the live connection are checked apart, because a refusal must
    // leave both on the old book.
    EXPECT_EQ(DM().ConnectionPath(), bookPath);
    EXPECT_TRUE(DM().Connected());
  }
  // The file already open: nothing to do, nothing said.
  prompt->Clear();
  w->OpenFileFromOutside(bookPath);
  EXPECT_TRUE(prompt->shown.empty()) << prompt->Texts().join(u'|').toStdString();

  w->OpenFileFromOutside(other);
  EXPECT_EQ(w->CurrentDataFile(), other);
  EXPECT_EQ(Accounts(*w), QStringList{QStringLiteral("Wallet")});
  EXPECT_EQ(w->RecentFiles().value(0), other);
  EXPECT_EQ(Ini(QStringLiteral("last_opened_db")), bookPath);  // the file left got its settings
}

TEST_F(TOpenArgsTest, HandedFileAsksFirstWhileAnEntryIsOpen) {
  auto w = StartOnBook();
  FindControl<QAction>(*w, "NewTransaction1")->trigger();
  ASSERT_EQ(w->EditMode(), TEditMode::New);
  prompt->Clear();
  // The answer is set up beforehand, because the question comes up inside OpenFileFromOutside.
  prompt->AnswerNo();
  w->OpenFileFromOutside(other);
  ASSERT_EQ(prompt->shown.size(), 1u);
  EXPECT_EQ(prompt->shown[0].text,
            QStringLiteral("A transaction is being entered. Cancel it and open %1?").arg(other));
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(w->CurrentDataFile(), bookPath);

  prompt->AnswerYes();
  w->OpenFileFromOutside(other);
  // Yes drops the unfinished entry as well as changing the file, so the window is back in Browse.
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  EXPECT_EQ(w->CurrentDataFile(), other);
}

TEST_F(TOpenArgsTest, HandedFileWaitsForTheFirstShow) {
  SetIni(QStringLiteral("last_opened_db"), bookPath);
  auto w = NewMain();
  w->OpenFileFromOutside(other);  // arrives before the window is shown
  EXPECT_EQ(w->CurrentDataFile(), QString());
  w->show();
  // Both conditions are waited for together, as the handed file may open only after the first show
  // is done. The usual start alone would end on bookPath.
  EXPECT_TRUE(WaitFor([&] { return w->FirstShowDone() && w->CurrentDataFile() == other; }));
}

TEST(SingleInstanceHandOver, TheFirstReceivesTheExactPath) {
  TTempFolder install;
  // Both instances get the same name and folder, which is what makes the second one find the
  // first.
  TSingleInstance first(QStringLiteral("tillwick"), install.Path());
  ASSERT_TRUE(first.IsFirst());
  QSignalSpy opens(&first, &TSingleInstance::OpenRequested);
  // Each odd part would suffer from some careless transfer: "%20" from URL decoding, the line
  // break from reading by lines, the é from a wrong text encoding.
  const QString odd = install.File(QStringLiteral("my book #1 %20 100%\nnew line é.tillwick"));
  TSingleInstance second(QStringLiteral("tillwick"), install.Path());
  ASSERT_FALSE(second.IsFirst());
  EXPECT_TRUE(second.OpenInFirst(odd, 3000));
  ASSERT_TRUE(WaitFor([&] { return opens.count() == 1; }));
  EXPECT_EQ(opens[0][0].toString(), odd);
  // A plain activation opens nothing.
  EXPECT_TRUE(second.ActivateFirst(3000));
  QCoreApplication::processEvents();
  // The result must be false: the wait runs out with the count still at 1.
  EXPECT_FALSE(WaitFor([&] { return opens.count() > 1; }, 500));
}

TEST(CommandLine, FileHelpVersionAndMistakes) {
  QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION_STRING));
  const QString cwd = QDir::currentPath();
  // A relative file is expected as a full path under the current folder, and "/a/../b/" comes out
  // as "/b/". Help and version end with code 0, mistakes with 2. out and err are looked for with
  // contains, so a row gives just a piece of the text.
  struct TCase {
    QStringList args;
    bool run;
    int exitCode;
    QString file;
    const char* out;  // expected in output
    const char* err;  // expected in error
  } cases[] = {
      {{"tillwick"}, true, 0, QString(), "", ""},
      {{"tillwick", "book.tillwick"}, true, 0, cwd + "/book.tillwick", "", ""},
      {{"tillwick", "/a/../b/book.tillwick"}, true, 0, "/b/book.tillwick", "", ""},
      {{"tillwick", "--", "-odd.tillwick"}, true, 0, cwd + "/-odd.tillwick", "", ""},
      {{"tillwick", "--help"}, false, 0, QString(), "Usage:", ""},
      {{"tillwick", "-h"}, false, 0, QString(), "[FILE]", ""},
      {{"tillwick", "--version"}, false, 0, QString(), "tillwick " TW_VERSION_STRING "\n", ""},
      {{"tillwick", "--bogus"}, false, 2, QString(), "", "Unknown option 'bogus'."},
      {{"tillwick", "-x", "book.tillwick"}, false, 2, QString(), "", "Usage:"},
      {{"tillwick", "a.tillwick", "b.tillwick"},
       false,
       2,
       QString(),
       "",
       "Only one file can be opened at a time."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const TStartArguments a = ParseStartArguments(c.args);
    EXPECT_EQ(a.run, c.run);
    EXPECT_EQ(a.exitCode, c.exitCode);
    EXPECT_EQ(a.file, c.file);
    EXPECT_TRUE(a.output.contains(QString::fromUtf8(c.out))) << a.output.toStdString();
    EXPECT_TRUE(a.error.contains(QString::fromUtf8(c.err))) << a.error.toStdString();
    // Whatever the mistake, the usage text must come along with its own message.
    if (c.exitCode != 0) {
      EXPECT_TRUE(a.error.contains(QStringLiteral("Usage:")));
    }
  }
  // Only the plain help and version requests skip the window system.
  const char* help[] = {"tillwick", "book.tillwick", "--version"};
  // After "--" the word "--help" is a file name, so this is no request for help.
  const char* plain[] = {"tillwick", "book.tillwick", "--", "--help"};
  EXPECT_TRUE(AsksHelpOrVersion(3, const_cast<char**>(help)));
  EXPECT_FALSE(AsksHelpOrVersion(4, const_cast<char**>(plain)));
}
