// Start-up, the File menu, the recently opened files list, the exit and its
// settings, the Help menu: end-to-end on the offscreen platform.
#include "common/faults.h"
#include "register/mainfixture.h"
#include "register/uhelpwindow.h"
#include "register/umainapp.h"
#include "ui/uregistermodel.h"
#include "store/ufilelock.h"
#include "store/uprompt.h"
#include "store/ustore.h"
#include "store/usettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

// These tests start the main window on temporary data files and follow it through start-up, file
// changes, exit and the next start. The last_opened_db value in settings.ini decides which file a
// start tries, so tests set it or leave it empty before StartMain. Answers to file and password
// questions are queued in the scripted prompt, and clicks in modal windows are scheduled, before
// the action that needs them. Outcomes are read from the prompt's record of messages, the data
// module DM(), the window's controls and the files left on disk.
int ShownIndex(const TScriptedPrompt& p, TShownMessage::Kind what, const QString& text) {
  // An empty text accepts the first message of the given kind; otherwise the whole text must
  // match. The index is returned so that a caller can also compare the order of two messages.
  for (size_t i = 0; i < p.shown.size(); ++i)
    if (p.shown[i].what == what && (text.isEmpty() || p.shown[i].text == text))
      return static_cast<int>(i);
  return -1;
}

bool Has(const TScriptedPrompt& p, TShownMessage::Kind what, const QString& text) {
  return ShownIndex(p, what, text) >= 0;
}

}  // namespace

// Adds helpers for tests that need a second book beside the fixture's own, recognisable by the
// single account name it shows.
class TMainFilesTest : public TMainTest {
 protected:
  // A book at folder.File(name) holding one account `account`.
  QString OtherBook(const QString& name, const QString& account,
                    const QString& password = QString()) {
    const QString path = NewBookFile(name);
    // Remembered so that the two checks at the end can prove that preparing the other book left
    // the data module's connection alone.
    const QString current = DM().ConnectionPath();
    const bool wasOpen = DM().Connected();
    // Prepared on a raw connection: the data module stays on its file.
    {
      // The inner block closes this connection before the path is returned; a test that then opens
      // the book must not find it held from here.
      auto db = OpenRawDatabase(path, true);
      {
        // The statement has its own scope so that it is finalised before the connection is used
        // further and closed. Renaming account 1 and deleting account 2 leaves one account in the
        // list.
        SQLite::Statement q(*db, "UPDATE tbAccount SET AccountDescription=? WHERE AccountId=1");
        q.bind(1, account.toStdString());
        q.exec();
      }
      db->exec("DELETE FROM tbAccount WHERE AccountId=2");
      if (!password.isEmpty()) {
        SQLite::Statement p(*db, "UPDATE MySettings SET Password=?");
        // The column takes the record built by MakePasswordRecord, not the password as typed.
        p.bind(1, MakePasswordRecord(password).toStdString());
        p.exec();
      }
    }
    EXPECT_EQ(DM().ConnectionPath(), current);
    EXPECT_EQ(DM().Connected(), wasOpen);
    return path;
  }

  // Returns the names in the order of the box, so comparing with a list checks order and
  // completeness together.
  QStringList AccountsShown(const TfrmMain& w) {
    QStringList out;
    for (int i = 0; i < FindControl<QComboBox>(w, "cmbAccounts")->count(); ++i)
      out << FindControl<QComboBox>(w, "cmbAccounts")->itemText(i);
    return out;
  }
};

// ---------------------------------------------------------------- start-up

TEST_F(TMainFilesTest, FirstRunOffersTheMissingFileWindowAndExitEndsTillwick) {
  // A clean installation: the default data file is made from the template.
  EXPECT_EQ(CopyDefaultDataFile(folder.Path()),
            QStringLiteral("Copying of ") + folder.File(QStringLiteral("default.tillwick")) +
                QStringLiteral(" done."));
  EXPECT_TRUE(QFileInfo::exists(folder.File(QStringLiteral("default.tillwick"))));
  // The file made by the first call is still there: a second call leaves it alone and reports this
  // through its returned text.
  EXPECT_EQ(CopyDefaultDataFile(folder.Path()), QStringLiteral("Cannot overwrite file."));
  TTempFolder empty;
  EXPECT_EQ(CopyDefaultDataFile(empty.Path()), QStringLiteral("Source file not found."));
  // Only the end of the text is compared, which is where the cause passed in is repeated.
  EXPECT_TRUE(CriticalErrorText(QStringLiteral("Source file not found."))
                  .endsWith(QStringLiteral("Try reinstalling Tillwick or contact "
                                           "support@tillwick.example please quote the following "
                                           "description in your email :\nSource file not found.")));

  ASSERT_TRUE(Ini(QStringLiteral("last_opened_db")).isEmpty());
  // Has to be scheduled before StartMain, which shows the missing-file window and waits in it.
  ClickWhenShown(QStringLiteral("frmFileNotFound"), QStringLiteral("btnExit"));
  auto w = StartMain();
  EXPECT_TRUE(w->EndRequested());
  EXPECT_TRUE(w->CurrentDataFile().isEmpty());
  // Leaving through this window must not write any settings, so the next start is a first run
  // again.
  EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("settings.ini"))));
}

TEST_F(TMainFilesTest, DeletedLastFileLeadsToTheMissingFileWindowAndOpen) {
  // The path names a file that was never made, which to the start looks the same as a deleted one.
  SetIni(QStringLiteral("last_opened_db"), folder.File(QStringLiteral("gone.tillwick")));
  const QString other = OtherBook(QStringLiteral("other.tillwick"), QStringLiteral("Wallet"));
  prompt->openFiles.push_back(other);
  ClickWhenShown(QStringLiteral("frmFileNotFound"), QStringLiteral("btnOpen"));
  auto w = StartMain();
  ASSERT_FALSE(w->EndRequested());
  EXPECT_EQ(w->CurrentDataFile(), other);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tillwick - ") + other);
  EXPECT_EQ(AccountsShown(*w), QStringList{QStringLiteral("Wallet")});
  ASSERT_EQ(prompt->fileDialogs.size(), 1u);
  EXPECT_EQ(prompt->fileDialogs[0].title, QStringLiteral("Open a Tillwick file ..."));
  EXPECT_EQ(prompt->fileDialogs[0].filter, QStringLiteral("Tillwick file (*.tillwick)"));
  // The start-up backup lies beside the file.
  EXPECT_EQ(EntriesOf(other + QStringLiteral(".before_startup.zip")),
            QStringList{QStringLiteral("other.tillwick")});
}

TEST_F(TMainFilesTest, MissingFileWindowOtherChoices) {
  struct Case {
    const char* name;
    const char* button;
    bool templateThere;
    QString saveAs;  // the Create dialog's answer
    QString box;     // the box shown before Tillwick ends; empty: it goes on
  };
  // The box text decides what is expected: with one, the start ends; without one, it goes on. In
  // the last case the Create dialog is cancelled, so saveAs is empty and the start falls back to
  // default.tillwick.
  const Case cases[] = {
      {"open cancelled", "btnOpen", true, QString(),
       QStringLiteral("You need to create/open a filename. Tillwick will now exit")},
      {"new without the template", "btnNew", false, QString(),
       QStringLiteral("A problem has occured, files could not be created. Please notify support.")},
      {"new file made", "btnNew", true, QStringLiteral("made.tillwick"), QString()},
      {"new file cancelled: the default data file", "btnNew", true, QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompt->Clear();
    // Removes any last file recorded by the case before, which would otherwise be opened without
    // showing the missing-file window.
    QFile::remove(folder.File(QStringLiteral("settings.ini")));
    if (!c.templateThere) QFile::rename(folder.File("tillbase.data"), folder.File("tillbase.away"));
    if (!c.saveAs.isEmpty()) prompt->saveFiles.push_back(folder.File(c.saveAs));
    // The returned text is ignored on purpose: the first case makes default.tillwick, and later
    // cases find it already there.
    CopyDefaultDataFile(folder.Path());
    ClickWhenShown(QStringLiteral("frmFileNotFound"), QLatin1String(c.button));
    // A file made here opens with the new-file wizard; Cancel keeps the file.
    if (!c.saveAs.isEmpty())
      ClickWhenShown(QStringLiteral("frmWizard"), QStringLiteral("btnCancel"));
    auto w = StartMain();
    // The start must end exactly in the cases that name a box.
    EXPECT_EQ(w->EndRequested(), !c.box.isEmpty());
    if (!c.box.isEmpty()) {
      EXPECT_TRUE(Has(*prompt, TShownMessage::Box, c.box));
    } else {
      const QString expected = c.saveAs.isEmpty() ? folder.File(QStringLiteral("default.tillwick"))
                                                  : folder.File(c.saveAs);
      EXPECT_EQ(w->CurrentDataFile(), expected);
      EXPECT_EQ(DM().ConnectionPath(), expected);
      EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), QStringLiteral("Cash"));
      EXPECT_EQ(w->windowTitle(), QStringLiteral("Tillwick - ") + expected);
    }
    // The window goes before the next round deletes settings.ini and starts another one.
    w.reset();
    // Puts the template back, since the cases after this one need it to make a new file.
    if (!c.templateThere) QFile::rename(folder.File("tillbase.away"), folder.File("tillbase.data"));
  }
}

TEST_F(TMainFilesTest, WrongPasswordAtStartShowsBothMessagesAndEmptiesTheLastFile) {
  SetFilePassword(QStringLiteral("secret"));
  SetIni(QStringLiteral("last_opened_db"), bookPath);
  prompt->Clear();
  // Differs from the real password only in the case of its first letter, so the comparison must be
  // case-sensitive.
  prompt->passwords.push_back(QStringLiteral("Secret"));
  auto w = StartMain();
  EXPECT_TRUE(w->EndRequested());
  // The positions are kept, not just the presence, because the message bar has to report the wrong
  // password before the box does.
  const int bar =
      ShownIndex(*prompt, TShownMessage::Message, QStringLiteral("Password incorrect!"));
  const int box = ShownIndex(*prompt, TShownMessage::Box, QStringLiteral("Wrong Password"));
  ASSERT_GE(bar, 0);
  ASSERT_GE(box, 0);
  EXPECT_LT(bar, box);
  EXPECT_EQ(prompt->shown[bar].kind, 0);
  EXPECT_TRUE(Ini(QStringLiteral("last_opened_db")).isEmpty());
  // Nothing of the file was read into the window, nor can be.
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->count(), 0);
  EXPECT_FALSE(DM().Connected());
  // After a refusal, asking for the database throws instead of handing out a connection to the
  // refused file.
  EXPECT_THROW(DM().Db(), EDataFileError);
  EXPECT_FALSE(QFileInfo::exists(bookPath + QStringLiteral(".before_startup.zip")));

  // The next start offers the missing-file window.
  w.reset();
  prompt->Clear();
  // The missing-file window can appear only because the refusal emptied last_opened_db; the book
  // itself is still on disk.
  ClickWhenShown(QStringLiteral("frmFileNotFound"), QStringLiteral("btnExit"));
  w = StartMain();
  EXPECT_TRUE(w->EndRequested());
}

// Any other refusal at start shows its own cause and keeps last_opened_db, so
// that the next start tries the same book again.
TEST_F(TMainFilesTest, AStartOnABookThatCannotBeOpenedSaysWhyAndKeepsTheLastFile) {
  // The fixture's own connection must be gone before another process can take the exclusive lock
  // on the same book.
  dm->CloseConnection();
  const QString newer = NewBookFile(QStringLiteral("newer.tillwick"));
  {
    SQLite::Database db(newer.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA user_version=99");
  }
  // A separate process plays the other application. It prints "held" once BEGIN EXCLUSIVE has
  // succeeded and then blocks on its standard input, keeping the lock until that input is closed.
  QProcess holder;
  holder.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sqlite3,sys\n"
                               "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                               "c.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
                               "c.execute('BEGIN EXCLUSIVE')\n"
                               "print('held',flush=True)\n"
                               "sys.stdin.read()\n"),
                bookPath});
  // Waiting for the output guarantees that the lock is in place before the first start is tried.
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  const struct {
    QString path;
    QString cause;
  } cases[] = {{bookPath, QStringLiteral("Try closing it if it is open from another application.")},
               {newer, QStringLiteral("written by a newer version of Tillwick")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause.toStdString());
    SetIni(QStringLiteral("last_opened_db"), c.path);
    prompt->Clear();
    auto w = StartMain();
    EXPECT_TRUE(w->EndRequested());
    bool box = false;
    // One box has to contain both the path and the cause; finding them in two different messages
    // does not count.
    for (const TShownMessage& m : prompt->shown)
      box = box ||
            (m.what == TShownMessage::Box && m.text.contains(c.path) && m.text.contains(c.cause));
    EXPECT_TRUE(box) << prompt->Texts().join(" | ").toStdString();
    EXPECT_FALSE(prompt->Saw(QStringLiteral("Wrong Password")));
    EXPECT_EQ(Ini(QStringLiteral("last_opened_db")), c.path);
  }
  // Closing the input ends the script and releases the lock, which the reopening of bookPath below
  // depends on.
  holder.closeWriteChannel();
  holder.waitForFinished();

  // A password not given is the one cause that empties it.
  ASSERT_TRUE(OpenDataFile(bookPath));
  SetFilePassword(QStringLiteral("secret"));
  dm->CloseConnection();
  SetIni(QStringLiteral("last_opened_db"), bookPath);
  prompt->Clear();
  auto w = StartMain();  // the password question is cancelled
  EXPECT_TRUE(w->EndRequested());
  EXPECT_TRUE(Has(*prompt, TShownMessage::Box, QStringLiteral("Wrong Password")));
  EXPECT_TRUE(Ini(QStringLiteral("last_opened_db")).isEmpty());
}

// A program folder where the default data file cannot be made (full) does
// not stop a start on a book elsewhere; with no such book the box says why.
TEST_F(TMainFilesTest, AFullProgramFolderStillStartsOnTheLastBookOrSaysWhy) {
  TTempFolder data;
  const QString defaultFile = data.File(QStringLiteral("default.tillwick"));
  SetIni(QStringLiteral("last_opened_db"), bookPath);
  {
    // The limit holds only inside this block. At 4096 bytes the template cannot be copied, but the
    // result is empty because last_opened_db names a book that exists.
    TFileSizeLimit full(4096);
    EXPECT_EQ(PrepareDefaultDataFile(folder.Path(), data.Path(), folder.Path()), QString());
  }
  EXPECT_FALSE(QFileInfo::exists(defaultFile));
  // With no existing last book to fall back on, the same failure now has to be reported.
  SetIni(QStringLiteral("last_opened_db"), folder.File(QStringLiteral("gone.tillwick")));
  QString text;
  {
    TFileSizeLimit full(4096);
    text = PrepareDefaultDataFile(folder.Path(), data.Path(), folder.Path());
  }
  // The expected text carries the system's own description of EFBIG, so the real reason reaches
  // the user.
  EXPECT_EQ(text, CriticalErrorText(QString::fromLocal8Bit(strerror(EFBIG))));
  // Hidden entries are included so that a partial or temporary copy left by the failed attempt
  // would be noticed.
  EXPECT_TRUE(QDir(data.Path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  // The same call without the limit succeeds, which shows that the earlier failure left nothing in
  // its way.
  EXPECT_EQ(PrepareDefaultDataFile(folder.Path(), data.Path(), folder.Path()), QString());
  EXPECT_TRUE(QFileInfo::exists(defaultFile));
}

TEST_F(TMainFilesTest, UpdateCheckScheduleFollowsEvenIsoWeeks) {
  struct Case {
    QDate today;
    const char* lastcheck;
    // write says whether the week number is to be stored in lastcheck, launch whether the update
    // program is to be started.
    bool write, launch;
  };
  // 2024-03-20 is in ISO week 12, 2024-03-27 in week 13.
  const Case cases[] = {
      {QDate(2024, 3, 20), "10", true, true},   {QDate(2024, 3, 27), "12", false, false},
      {QDate(2024, 3, 20), "", true, false},    {QDate(2024, 3, 20), "x", true, false},
      {QDate(2024, 3, 20), "12", false, false}, {QDate(2024, 3, 27), "10", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastcheck);
    // Week 12 after a check in week 10 writes and launches. An empty or unreadable lastcheck only
    // writes, so a first run starts nothing. Week 12 again, or the odd week 13 even after week 10,
    // does neither.
    const TUpdateSchedule s = UpdateCheckSchedule(c.today, QString::fromLatin1(c.lastcheck));
    EXPECT_EQ(s.week, c.today.weekNumber());
    EXPECT_EQ(s.write, c.write);
    EXPECT_EQ(s.launch, c.launch);
  }
}

TEST_F(TMainFilesTest, StartUpRecordsTheWeekAndCheckForUpdatesStartsMarrowby) {
  // A stand-in Marrowby that leaves a mark when started.
  const QString mark = folder.File(QStringLiteral("marrowby-ran"));
  const QString script = folder.File(QStringLiteral("Marrowby"));
  WriteAll(script, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
  QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
  auto w = StartOnBook();
  EXPECT_EQ(Ini(QStringLiteral("lastcheck")), QString::number(QDate::currentDate().weekNumber()));
  // A mark left by the start itself would satisfy the wait below before the menu item had done
  // anything.
  QFile::remove(mark);
  FindControl<QAction>(*w, "CheckforUpdates1")->trigger();
  // The script runs as a separate process, so its mark can appear some time after trigger has
  // returned.
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(mark); }));
}

// ---------------------------------------------------------------- File menu

TEST_F(TMainFilesTest, OpenThroughTheFileMenu) {
  const QString other = OtherBook(QStringLiteral("other.tillwick"), QStringLiteral("Wallet"));
  auto w = StartOnBook();
  prompt->Clear();
  prompt->openFiles.push_back(other);
  FindControl<QAction>(*w, "OpenTillwickfile1")->trigger();
  EXPECT_EQ(w->CurrentDataFile(), other);
  EXPECT_EQ(DM().ConnectionPath(), other);
  EXPECT_EQ(AccountsShown(*w), QStringList{QStringLiteral("Wallet")});
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tillwick - ") + other);
  // The newly opened file heads the recent list, while last_opened_db still holds the file just
  // left; the two are written at different moments.
  EXPECT_EQ(w->RecentFiles().value(0), other);
  // The file left behind got its last-use settings.
  EXPECT_EQ(Ini(QStringLiteral("last_opened_db")), bookPath);
  ASSERT_EQ(prompt->fileDialogs.size(), 1u);
  // The dialog opens in the user's Documents/Tillwick folder, which must exist by then.
  EXPECT_EQ(prompt->fileDialogs[0].folder, home.File(QStringLiteral("Documents/Tillwick/")));
  EXPECT_TRUE(QDir(home.File(QStringLiteral("Documents/Tillwick"))).exists());
}

TEST_F(TMainFilesTest, RefusedPasswordDuringOpenKeepsThePreviousFile) {
  const QString locked = OtherBook(QStringLiteral("locked.tillwick"),
                                   QStringLiteral("Secret account"), QStringLiteral("pw"));
  Add(QDate::currentDate(), "-11");
  // The later of two rows for today is the current one; its id is used below to show that the
  // register came back to the same place.
  const auto mine = Add(QDate::currentDate(), "-12");
  auto w = StartOnBook();
  ASSERT_EQ(w->CurrentTransaction(), mine);
  prompt->Clear();
  prompt->openFiles.push_back(locked);
  // The right password is "pw", so this one is refused for its letter case alone.
  prompt->passwords.push_back(QStringLiteral("PW"));
  FindControl<QAction>(*w, "OpenTillwickfile1")->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{QStringLiteral("Password incorrect!")});
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_EQ(DM().ConnectionPath(), bookPath);
  EXPECT_TRUE(DM().Connected());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tillwick - ") + bookPath);
  // Only one password question: the previous file came back without one.
  EXPECT_EQ(prompt->passwordLabels.size(), 1);
  // Lists and register reloads read the previous file, never the refused one.
  w->ReloadLists();
  EXPECT_EQ(AccountsShown(*w), (QStringList{QStringLiteral("Cash"), QStringLiteral("Savings")}));
  w->LoadRegister();
  // Reloading selects the same transaction again, which a register read from the refused file
  // could not do.
  EXPECT_EQ(w->CurrentTransaction(), mine);
  EXPECT_FALSE(w->RecentFiles().contains(locked));
}

TEST_F(TMainFilesTest, OpenAndCreateRefusals) {
  auto w = StartOnBook();
  const QString junk = folder.File(QStringLiteral("junk.tillwick"));
  WriteAll(junk, "this is not a database");
  struct Case {
    const char* name;
    QString file;
    QString message;
  };
  const QString newer = NewBookFile(QStringLiteral("newer.tillwick"));
  {
    auto db = OpenRawDatabase(newer, true);
    // One above the version this program knows is the smallest number that has to be refused.
    db->exec("PRAGMA user_version=" + std::to_string(kSchemaVersion + 1));
  }
  const Case opens[] = {
      {"not a database", junk,
       QStringLiteral("File cannot be opened. Please check file and try again.\nThe file is not a "
                      "Tillwick data file.")},
      // The user reads why, not the compaction check's general text.
      {"written by a newer version", newer,
       QStringLiteral("File cannot be opened: it was written by a newer version of Tillwick.")},
      // The open file is held by its connection: the compaction check cannot take it.
      {"the file already open", bookPath,
       QStringLiteral("File cannot be opened. Please check file and try again.\nThe data file is "
                      "read-only, or another program holds it.")},
  };
  for (const Case& c : opens) {
    SCOPED_TRACE(c.name);
    prompt->Clear();
    prompt->openFiles.push_back(c.file);
    FindControl<QAction>(*w, "OpenTillwickfile1")->trigger();
    // Exact counting also catches a second message, such as a general one added to the specific
    // cause. It relies on the Clear at the start of each round.
    ASSERT_EQ(prompt->shown.size(), 3u);  // the dialog, the message, its dialog
    EXPECT_EQ(prompt->shown[1].text, c.message);
    EXPECT_EQ(prompt->shown[1].kind, 3);
    EXPECT_EQ(w->CurrentDataFile(), bookPath);
    EXPECT_TRUE(DM().Connected());
  }

  // Creating over an existing name is refused and the old file stays current.
  const QString existing = OtherBook(QStringLiteral("exists.tillwick"), QStringLiteral("X"));
  prompt->Clear();
  prompt->saveFiles.push_back(existing);
  FindControl<QAction>(*w, "NewTillwickfile1")->trigger();
  EXPECT_EQ(prompt->BarTexts(0),
            QStringList{QStringLiteral("File cannot be created as it already exists.")});
  EXPECT_EQ(prompt->fileDialogs.at(0).title, QStringLiteral("Create a new Tillwick file ..."));
  // The dialog itself asks about overwriting, yet even a confirmed name is refused afterwards, so
  // an existing book cannot be replaced this way.
  EXPECT_TRUE(prompt->fileDialogs.at(0).confirmOverwrite);
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_EQ(DM().ConnectionPath(), bookPath);
  EXPECT_TRUE(DM().Connected());

  // Without the template nothing is made.
  QFile::rename(folder.File("tillbase.data"), folder.File("tillbase.away"));
  prompt->Clear();
  prompt->saveFiles.push_back(folder.File(QStringLiteral("new1.tillwick")));
  FindControl<QAction>(*w, "NewTillwickfile1")->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{QStringLiteral("File could not be created")});
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_TRUE(DM().Connected());
  QFile::rename(folder.File("tillbase.away"), folder.File("tillbase.data"));

  // A new file is made, opened and listed; the new-file wizard shows over it
  // (Cancel keeps the file).
  const QString made = folder.File(QStringLiteral("new2.tillwick"));
  prompt->saveFiles.push_back(made);
  bool wizardSawTheFile = false;
  // The trigger below blocks in the wizard, so the timer is set first and fires inside the
  // wizard's own event loop. There the wizard is the active modal widget and can be inspected and
  // cancelled.
  QTimer::singleShot(0, [&] {
    auto* wizard = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->objectName(), QStringLiteral("frmWizard"));
    // Read while the wizard is still open: the new file must already be connected by then, not
    // only after the wizard has closed.
    wizardSawTheFile = DM().Connected() && DM().ConnectionPath() == made;
    QTest::mouseClick(wizard->findChild<QAbstractButton*>(QStringLiteral("btnCancel")),
                      Qt::LeftButton);
  });
  FindControl<QAction>(*w, "NewTillwickfile1")->trigger();
  EXPECT_TRUE(wizardSawTheFile);
  EXPECT_EQ(w->CurrentDataFile(), made);
  EXPECT_EQ(DM().ConnectionPath(), made);
  EXPECT_EQ(w->RecentFiles().value(0), made);

  // While a transaction is being entered, no file is changed and Tillwick stays.
  w->SetEditMode(TEditMode::New);
  prompt->Clear();
  prompt->openFiles.push_back(bookPath);
  prompt->saveFiles.push_back(folder.File(QStringLiteral("new3.tillwick")));
  FindControl<QAction>(*w, "OpenTillwickfile1")->trigger();
  FindControl<QAction>(*w, "NewTillwickfile1")->trigger();
  w->RegMru1ItemClick(bookPath);
  FindControl<QAction>(*w, "Exit1")->trigger();
  const QString editing =
      QStringLiteral("You must cancel an editing of transactions before opening a new file");
  // The three equal texts come from Open, New and the click on a recent file, in that order; the
  // fourth comes from Exit.
  EXPECT_EQ(
      prompt->BarTexts(0),
      (QStringList{editing, editing, editing,
                   QStringLiteral("Please Save or Cancel the current transaction to exit.")}));
  // Answers were queued for both dialogs, but the refusal comes before either is shown.
  EXPECT_TRUE(prompt->fileDialogs.empty());
  EXPECT_FALSE(w->EndRequested());
  // The close box is routed to the same exit.
  w->close();
  // Lets an exit that close has only scheduled run before the result is checked.
  QApplication::processEvents();
  EXPECT_TRUE(w->isVisible());
  // The fifth message is the exit's refusal, this time reached through the close box.
  EXPECT_EQ(prompt->BarTexts(0).size(), 5);
  EXPECT_EQ(w->CurrentDataFile(), made);
}

TEST_F(TMainFilesTest, RecentFilesListKeepsFiveMostRecentFirstAcrossRuns) {
  QStringList books;
  for (int i = 0; i < 6; ++i)
    books << OtherBook(QStringLiteral("b%1.tillwick").arg(i), QStringLiteral("Account %1").arg(i));
  auto w = StartOnBook();
  // Six books go into five places, so b0 drops out and the list reads b5, b4, b3, b2, b1. Adding
  // b3 again in capitals moves it up without a second entry: B3, b5, b4, b2, b1.
  for (const QString& b : books) w->AddRecentFile(b);
  // The same path in another letter case moves the entry to the top.
  w->AddRecentFile(books[3].toUpper());
  const QStringList expected = {books[3].toUpper(), books[5], books[4], books[2], books[1]};
  EXPECT_EQ(w->RecentFiles(), expected);
  // Paths of 255 characters or more are not listed.
  w->AddRecentFile(QStringLiteral("/") + QString(260, QLatin1Char('a')));
  // The path just added has 261 characters; it must neither enter the list nor push out another
  // entry.
  EXPECT_EQ(w->RecentFiles(), expected);
  const QList<QAction*> items = FindControl<QMenu>(*w, "MRU1")->actions();
  ASSERT_EQ(items.size(), 5);
  // The ampersand makes the position number the menu's access key, and the numbers start at 1, so
  // index 1 shows "&2".
  EXPECT_EQ(items[1]->text(), QStringLiteral("&2 ") + books[5]);

  // Leaving writes the list; the next window reads it back.
  FindControl<QAction>(*w, "Exit1")->trigger();
  EXPECT_TRUE(w->EndRequested());
  w.reset();
  {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tillwick"),
                    QStringLiteral("Tillwick"));
    EXPECT_EQ(store.value(QStringLiteral("MRUHistory/Count")).toInt(), 5);
    EXPECT_EQ(store.value(QStringLiteral("MRUHistory/MaxFiles")).toInt(), 5);
    // The stored keys count from 0, so H1 is the second entry, books[5].
    EXPECT_EQ(store.value(QStringLiteral("MRUHistory/H1")).toString(), books[5]);
  }
  w = StartOnBook();
  // Starting on the fixture's book does not list it, so the list comes back exactly as it was
  // saved.
  EXPECT_EQ(w->RecentFiles(), expected);

  // A click on an entry opens that file and takes the entry off the list.
  FindControl<QMenu>(*w, "MRU1")->actions().at(1)->trigger();
  EXPECT_EQ(w->CurrentDataFile(), books[5]);
  EXPECT_EQ(AccountsShown(*w), QStringList{QStringLiteral("Account 5")});
  // The opened file leaves the list and the file left behind is not added, so four entries remain
  // in their old order.
  EXPECT_EQ(w->RecentFiles(), (QStringList{books[3].toUpper(), books[4], books[2], books[1]}));
}

TEST_F(TMainFilesTest, ExitSavesTheLastUseSettingsWindowPositionAndClosingBackup) {
  DM().SetDigits(3);
  WriteSettingText(SettingColumn::DefaultDigits, QStringLiteral("3"));
  auto w = StartOnBook();
  FindControl<QComboBox>(*w, "cmbAccounts")
      ->setCurrentIndex(
          FindControl<QComboBox>(*w, "cmbAccounts")->findText(QStringLiteral("Savings")));
  w->setGeometry(40, 50, 900, 620);
  QApplication::processEvents();
  // The position is read back from the window instead of assuming 40 and 50, since the platform
  // may place it differently; the size is expected as set.
  const QRect placed = w->normalGeometry();
  QSignalSpy ended(w.get(), &TfrmMain::TillwickEnded);
  w->close();  // the close box
  // The close box only leads to the exit, which may finish later, hence the wait. The spy then
  // checks that the end is announced once and not for both routes.
  EXPECT_TRUE(WaitFor([&] { return w->EndRequested(); }));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(w->isVisible());

  EXPECT_EQ(Ini(QStringLiteral("last_opened_db")), bookPath);
  EXPECT_EQ(Ini(QStringLiteral("digits")), QStringLiteral("3"));
  // Savings is account 2, so the account in view is stored in the book by its id and not by its
  // name.
  EXPECT_EQ(ReadSetting(SettingColumn::DefaultAccountId), QStringLiteral("2"));
  const QSize screen = QGuiApplication::primaryScreen()->size();
  // The key names contain the screen size, so each resolution has its own position: on an 800 by
  // 600 screen the left edge is stored under Tillwick800x600Left.
  const QString prefix = QStringLiteral("Tillwick%1x%2").arg(screen.width()).arg(screen.height());
  const QString pos = QStringLiteral("WindowPosition");
  EXPECT_EQ(Ini(prefix + QStringLiteral("Left"), pos), QString::number(placed.left()));
  EXPECT_EQ(Ini(prefix + QStringLiteral("Top"), pos), QString::number(placed.top()));
  EXPECT_EQ(Ini(prefix + QStringLiteral("Width"), pos), QStringLiteral("900"));
  EXPECT_EQ(Ini(prefix + QStringLiteral("Height"), pos), QStringLiteral("620"));
  EXPECT_EQ(Ini(prefix + QStringLiteral("State"), pos), QStringLiteral("0"));
  EXPECT_EQ(EntriesOf(bookPath + QStringLiteral(".before_close.zip")),
            QStringList{QStringLiteral("book.tillwick")});

  // The next window takes its place again and starts on Savings.
  w.reset();
  // Nothing is set up for this start here; it has to find the book through the last_opened_db
  // written by the exit.
  w = StartMain();
  EXPECT_EQ(w->normalGeometry().size(), QSize(900, 620));
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), QStringLiteral("Savings"));
  EXPECT_EQ(DM().Digits(), 3);
}

TEST_F(TMainFilesTest, HelpOpensTheGuideAtItsContents) {
  QDir().mkpath(folder.File(QStringLiteral("help")));
  // The guide is copied into the temporary program folder, where it can be removed later without
  // touching the built one.
  for (const QFileInfo& f : QDir(QStringLiteral(TW_BIN_DIR "/help")).entryInfoList(QDir::Files))
    QFile::copy(f.absoluteFilePath(), folder.File(QStringLiteral("help/")) + f.fileName());
  ASSERT_TRUE(QFileInfo::exists(folder.File(QStringLiteral("help/index.html"))));
  auto w = StartOnBook();
  EXPECT_EQ(FindControl<QAction>(*w, "Help2")->shortcut(), QKeySequence(Qt::Key_F1));
  FindControl<QAction>(*w, "Help2")->trigger();
  // The guide's window is found as a child of the main window, so it is open without blocking the
  // test.
  auto* help = w->findChild<TfrmHelp*>(QStringLiteral("frmHelp"));
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->txtHelp->source().toLocalFile(), folder.File(QStringLiteral("help/index.html")));
  EXPECT_TRUE(help->txtHelp->toPlainText().contains(QStringLiteral("Contents")));
  help->close();

  // Without the guide the user is told so.
  QDir(folder.File(QStringLiteral("help"))).removeRecursively();
  prompt->Clear();
  FindControl<QAction>(*w, "Help2")->trigger();
  // Two entries are expected, the message and its dialog; the first holds the text.
  ASSERT_EQ(prompt->shown.size(), 2u);
  EXPECT_TRUE(prompt->shown[0].text.startsWith(QStringLiteral("The help file could not be found")));
}

// The digits of settings.ini are read as a whole number at start-up: out of
// range or not whole gives 2, never an undefined conversion.
TEST_F(TMainFilesTest, DigitsFromSettingsIniAreReadAsWholeNumbers) {
  DM().Exec("UPDATE MySettings SET DefaultDigits=NULL");  // the file keeps what start-up read
  const struct {
    const char* ini;
    int digits;
  } cases[] = {{"3", 3}, {"1e300", 2}, {"-1", 2}, {"7", 2}, {"4", 4}, {"2.5", 2}};
  // 3 and 4 are taken as they are. 1e300, -1 and 7 are out of range and 2.5 is not whole, so these
  // four give 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    SetIni(QStringLiteral("digits"), QString::fromLatin1(c.ini));
    auto w = StartOnBook();
    EXPECT_EQ(DM().Digits(), c.digits);
    // The window is destroyed before the next value is written, so each start reads only its own
    // digits.
    w.reset();
  }
}

// A work file left by a crash beside a data file no longer blocks File > Open:
// it is set aside, never deleted, and the file opens. A held one still refuses.
TEST_F(TMainFilesTest, OpenWithALeftoverWorkFileSetsItAsideUnlessHeld) {
  const QString other = OtherBook(QStringLiteral("other.tillwick"), QStringLiteral("Wallet"));
  // The work file's name is the data file's path with an x added: other.tillwick gives
  // other.tillwickx.
  const QString work = other + QLatin1Char('x');
  // Kept in memory so that the leftover can be compared byte for byte after each attempt.
  const QByteArray left = ReadAll(folder.File(QStringLiteral("tillbase.data")));  // a database
  WriteAll(work, left);
  auto w = StartOnBook();

  {
    auto holder = OpenRawDatabase(work, true);  // held: a compaction of another Tillwick
    // In this mode SQLite keeps its file lock even after the transaction ends; it is the closing
    // of the connection at the end of the block that frees the work file.
    holder->exec("PRAGMA locking_mode=EXCLUSIVE");
    holder->exec("BEGIN EXCLUSIVE");
    prompt->Clear();
    prompt->openFiles.push_back(other);
    FindControl<QAction>(*w, "OpenTillwickfile1")->trigger();
    EXPECT_TRUE(prompt->Saw(
        QStringLiteral("File cannot be opened. Please check file and try again.\nThe work file ") +
        work + QStringLiteral(" is in use or cannot be set aside.")));
    EXPECT_EQ(w->CurrentDataFile(), bookPath);
    holder->exec("ROLLBACK");
  }
  // The refused attempt must leave a work file that belongs to someone else exactly as it was.
  EXPECT_EQ(ReadAll(work), left);

  prompt->Clear();
  prompt->openFiles.push_back(other);
  FindControl<QAction>(*w, "OpenTillwickfile1")->trigger();
  EXPECT_EQ(w->CurrentDataFile(), other);
  EXPECT_EQ(AccountsShown(*w), QStringList{QStringLiteral("Wallet")});
  EXPECT_FALSE(QFileInfo::exists(work));
  // The leftover keeps its own name and gains a ".leftover-" suffix with a varying end, so it is
  // searched for by pattern. Exactly one match means it was moved once and not copied repeatedly.
  const QStringList aside =
      QDir(folder.Path())
          .entryList({QStringLiteral("other.tillwickx.leftover-*")}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(ReadAll(folder.File(aside[0])), left);
}
