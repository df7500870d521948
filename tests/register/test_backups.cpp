// Backups and restores with real zip archives: the automatic archives beside
// the data file, freshening, the lock wait, the overwrite question, and
// archives that are damaged or try to write outside their folder.
#include "common/faults.h"
#include "register/mainfixture.h"
#include "register/ubackupform.h"
#include "register/ubackupops.h"
#include "ui/uregistermodel.h"
#include "store/ubackup.h"
#include "store/uprompt.h"
#include "store/ustore.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest/QtTest>
#include <QFileInfo>
#include <zip.h>

namespace {

// Writes a zip archive whose entries have exactly the given names.
void WriteRawZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries) {
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, data] : entries) {
    zip_source_t* src = zip_source_buffer(za, data.constData(), data.size(), 0);
    ASSERT_NE(src, nullptr);
    ASSERT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW), 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// The first text shown (any channel) holding every one of `parts`; empty when none.
QString ShownWith(const TScriptedPrompt& p, const QStringList& parts) {
  for (const TShownMessage& m : p.shown) {
    bool all = true;
    for (const QString& part : parts) all = all && m.text.contains(part);
    if (all) return m.text;
  }
  return QString();
}

QStringList Listing(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

class TBackupTest : public TMainTest {};

TEST_F(TBackupTest, AutomaticBackupsBesideTheDataFileFollowTheAutoBackupSetting) {
  const QString startup = bookPath + QStringLiteral(".before_startup.zip");
  const QString closing = bookPath + QStringLiteral(".before_close.zip");
  for (const char* value : {"N", "Y", "x", ""}) {
    SCOPED_TRACE(value);
    QFile::remove(startup);
    QFile::remove(closing);
    WriteSettingText(SettingColumn::AutoBackup, QString::fromLatin1(value));
    const bool on = QLatin1String(value) != QLatin1String("N");
    auto w = StartOnBook();
    EXPECT_EQ(QFileInfo::exists(startup), on);
    FindControl<QAction>(*w, "Exit1")->trigger();
    ASSERT_TRUE(w->EndRequested());
    EXPECT_EQ(QFileInfo::exists(closing), on);
    if (on) {
      // One entry, under the data file's bare name.
      EXPECT_EQ(EntriesOf(startup), QStringList{QStringLiteral("book.tillwick")});
      EXPECT_EQ(EntriesOf(closing), QStringList{QStringLiteral("book.tillwick")});
    }
    EXPECT_TRUE(DM().Connected());
  }
}

TEST_F(TBackupTest, ManualBackupFreshensItsEntryAndKeepsOtherFilesEntries) {
  auto w = StartOnBook();
  const QString archive = folder.File(QStringLiteral("manual.tillwick.zip"));
  prompt->Clear();
  prompt->saveFiles.push_back(archive);
  FindControl<QAction>(*w, "Backup1")->trigger();
  ASSERT_EQ(prompt->fileDialogs.size(), 1u);
  EXPECT_EQ(prompt->fileDialogs[0].title, QStringLiteral("Create a new Tillwick Backup file ..."));
  EXPECT_EQ(prompt->fileDialogs[0].filter, QStringLiteral("Tillwick Backup file (*.tillwick.zip)"));
  EXPECT_EQ(prompt->fileDialogs[0].folder, folder.Path().chopped(1));  // the data file's folder
  EXPECT_EQ(prompt->BarTexts(2),
            (QStringList{QStringLiteral("Backup complete."), QStringLiteral("Backup created.")}));
  EXPECT_EQ(EntriesOf(archive), QStringList{QStringLiteral("book.tillwick")});
  EXPECT_TRUE(DM().Connected());

  // A second backup into the same archive holds the newer copy, once. (The
  // entry is compared by size and time; enough rows to change the size keep
  // this independent of how quickly the two backups follow each other.)
  {
    TStoreTransaction tx;
    for (int i = 0; i < 300; ++i) {
      TTransaction t = Entry(QStringLiteral("Cash"), QDate(2023, 1, 1), "-1");
      t.strNote = QString(100, QLatin1Char('n'));
      InsertTransaction(t);
    }
    tx.Commit();
  }
  ASSERT_TRUE(BackupDataFile(bookPath, archive));
  EXPECT_EQ(EntriesOf(archive), QStringList{QStringLiteral("book.tillwick")});
  // Another data file in the same archive: both entries stay.
  const QString other = NewBookFile(QStringLiteral("other.tillwick"));
  ASSERT_TRUE(BackupDataFile(other, archive));
  QStringList names = EntriesOf(archive);
  names.sort();
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("book.tillwick"), QStringLiteral("other.tillwick")}));
  EXPECT_EQ(DM().ConnectionPath(), bookPath);
  EXPECT_TRUE(DM().Connected());

  // Restoring it into an empty folder writes both, each after its question;
  // a file written is the one to open now.
  TTempFolder target;
  QString current = bookPath;
  prompt->Clear();
  prompt->AnswerYes();
  prompt->AnswerYes();
  EXPECT_TRUE(RestoreBackup(archive, target.Path(), current));
  EXPECT_EQ(Listing(target.Path()),
            (QStringList{QStringLiteral("book.tillwick"), QStringLiteral("other.tillwick")}));
  EXPECT_EQ(prompt->BarTexts(2), QStringList{QStringLiteral("Restore Complete.")});
  EXPECT_EQ(current, target.File(QStringLiteral("other.tillwick")));
  auto copy = OpenRawDatabase(target.File(QStringLiteral("book.tillwick")), false);
  EXPECT_EQ(copy->execAndGet("SELECT count(*) FROM tbTransactions").getInt(), 300);
  EXPECT_TRUE(DM().Connected());
}

TEST_F(TBackupTest, LockedOrReadOnlyFilesGetTheWarningAfterTheTenTests) {
  const QString archive = folder.File(QStringLiteral("x.tillwick.zip"));
  const QString other = NewBookFile(QStringLiteral("other.tillwick"));
  {
    // Held exclusively by another connection.
    auto holder = OpenRawDatabase(other, true);
    holder->exec("PRAGMA locking_mode=EXCLUSIVE");
    holder->exec("BEGIN EXCLUSIVE");
    holder->exec("COMMIT");
    prompt->Clear();
    EXPECT_FALSE(BackupDataFile(other, archive));
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].what, TShownMessage::Box);
    EXPECT_EQ(prompt->shown[0].text,
              QStringLiteral("The database file has been opened in another application, or it "
                             "has been locked. The backup will not be completed."));
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_TRUE(DM().Connected());
  }
  // A read-only data file fails the same test.
  QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  prompt->Clear();
  EXPECT_FALSE(BackupDataFile(other, archive));
  EXPECT_TRUE(
      prompt->Saw(QStringLiteral("The database file has been opened in another "
                                 "application, or it has been locked. The backup will "
                                 "not be completed.")));
  // A read-only archive chosen for a restore.
  QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(BackupDataFile(other, archive));
  QFile::setPermissions(archive, QFileDevice::ReadOwner);
  prompt->Clear();
  QString current = bookPath;
  RestoreBackup(archive, folder.Path(), current);
  EXPECT_TRUE(
      prompt->Saw(QStringLiteral("The database file has been opened in another "
                                 "application, or it has been locked. The restore will "
                                 "not be completed.")));
  EXPECT_TRUE(prompt->BarTexts(2).isEmpty());
  EXPECT_TRUE(DM().Connected());
}

TEST_F(TBackupTest, RestoreOptionsAskBeforeOverwritingTheDataFile) {
  auto w = StartOnBook();  // makes the start-up archive, without transactions
  const auto id = Add(QDate::currentDate(), "-5");
  w->LoadRegister();
  ASSERT_EQ(w->RegisterModel()->TransactionCount(), 1);
  const QString overwrite =
      QStringLiteral(
          "If you choose to restore a file, it will be automatically opened after "
          "restoration is complete.\r\nRestore the file ") +
      bookPath + QLatin1Char('?');

  // No to the first question: nothing happens.
  prompt->Clear();
  prompt->AnswerNo();
  FindControl<QAction>(*w, "RestoreasStartup1")->trigger();
  ASSERT_EQ(prompt->shown.size(), 1u);
  EXPECT_EQ(prompt->shown[0].text,
            QStringLiteral("Do you wish to restore the startup backup?\r\n(You will return to the "
                           "state when you last started Tillwick.)"));

  // Declining the overwrite keeps the data file as it is.
  prompt->Clear();
  prompt->AnswerYes();
  prompt->AnswerNo();
  FindControl<QAction>(*w, "RestoreasStartup1")->trigger();
  EXPECT_TRUE(prompt->Saw(overwrite));
  EXPECT_EQ(prompt->BarTexts(2),
            QStringList{QStringLiteral("Restore not completed successfully.")});
  EXPECT_TRUE(TransactionExists(id));
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_EQ(w->RegisterModel()->TransactionCount(), 1);

  // Yes: the archived copy replaces it and is opened.
  prompt->Clear();
  prompt->AnswerYes();
  prompt->AnswerYes();
  FindControl<QAction>(*w, "RestoreasStartup1")->trigger();
  EXPECT_EQ(prompt->BarTexts(2), QStringList{QStringLiteral("Restore Complete.")});
  EXPECT_FALSE(TransactionExists(id));
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_EQ(w->RegisterModel()->TransactionCount(), 0);
  EXPECT_TRUE(DM().Connected());

  // No closing archive yet.
  prompt->Clear();
  FindControl<QAction>(*w, "Restoreaslastclose1")->trigger();
  ASSERT_EQ(prompt->shown.size(), 2u);
  EXPECT_EQ(prompt->shown[0].text, QStringLiteral("No file exists to restore"));
  EXPECT_EQ(prompt->shown[0].kind, 1);
}

TEST_F(TBackupTest, RestoringAnArchiveOfANewFileWritesItAndKeepsTheCurrentFile) {
  TTempFolder elsewhere;
  const QString fresh = elsewhere.File(QStringLiteral("fresh.tillwick"));
  ASSERT_TRUE(QFile::copy(folder.File(QStringLiteral("tillbase.data")), fresh));
  const QString archive = elsewhere.File(QStringLiteral("fresh.tillwick.zip"));
  ZipAddFile(archive, fresh);
  Add(QDate::currentDate(), "-4");
  const auto id = Add(QDate::currentDate(), "-5");

  auto w = StartOnBook();
  prompt->Clear();
  prompt->openFiles.push_back(archive);
  prompt->AnswerNo();  // a new file is asked about as well
  FindControl<QAction>(*w, "Restore1")->trigger();
  EXPECT_EQ(prompt->fileDialogs.at(0).title, QStringLiteral("Open a Tillwick Backup file ..."));
  EXPECT_TRUE(prompt->Saw(
      QStringLiteral("If you choose to restore a file, it will be automatically opened after "
                     "restoration is complete.\r\nRestore the file ") +
      folder.File(QStringLiteral("fresh.tillwick")) + QLatin1Char('?')));
  EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("fresh.tillwick"))));
  EXPECT_EQ(prompt->BarTexts(2),
            QStringList{QStringLiteral("Restore not completed successfully.")});
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_EQ(DM().ConnectionPath(), bookPath);
  EXPECT_EQ(w->CurrentTransaction(), id);

  // Yes: it is written and, as the question says, opened.
  prompt->Clear();
  prompt->openFiles.push_back(archive);
  prompt->AnswerYes();
  FindControl<QAction>(*w, "Restore1")->trigger();
  EXPECT_TRUE(QFileInfo::exists(folder.File(QStringLiteral("fresh.tillwick"))));
  EXPECT_EQ(prompt->BarTexts(2), QStringList{QStringLiteral("Restore Complete.")});
  EXPECT_EQ(w->CurrentDataFile(), folder.File(QStringLiteral("fresh.tillwick")));
  EXPECT_TRUE(DM().Connected());
}

TEST_F(TBackupTest, DamagedOrHostileArchivesChangeNoFileAndAreReported) {
  TTempFolder source;
  TTempFolder outside;
  const QByteArray payload = ReadAll(folder.File(QStringLiteral("tillbase.data")));
  const QString good = source.File(QStringLiteral("good.zip"));
  WriteRawZip(good, {{"book.tillwick", payload}});
  const QByteArray goodBytes = ReadAll(good);
  const QString absolute = outside.File(QStringLiteral("abs.tillwick"));

  struct Case {
    const char* name;
    std::function<void(const QString&)> make;
  };
  const Case cases[] = {
      {"an entry climbing out with ..",
       [&](const QString& p) {
         WriteRawZip(p, {{"book.tillwick", payload}, {"../evil.tillwick", payload}});
       }},
      {"an absolute entry name",
       [&](const QString& p) {
         WriteRawZip(p, {{"book.tillwick", payload}, {absolute.toUtf8(), payload}});
       }},
      {"a truncated archive",
       [&](const QString& p) { WriteAll(p, goodBytes.left(goodBytes.size() / 2)); }},
      {"not an archive", [&](const QString& p) { WriteAll(p, "PK but not really"); }},
  };
  const auto id = Add(QDate::currentDate(), "-5");
  auto w = StartOnBook();
  const QStringList before = Listing(folder.Path());
  const QString climbed = folder.Path() + QStringLiteral("../evil.tillwick");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString archive = source.File(QStringLiteral("hostile%1.zip").arg(n++));
    c.make(archive);
    prompt->Clear();
    prompt->defaultDialogAnswer = QStringLiteral("Yes");  // would agree to every overwrite
    prompt->openFiles.push_back(archive);
    FindControl<QAction>(*w, "Restore1")->trigger();
    prompt->defaultDialogAnswer.clear();
    bool reported = false;
    for (const TShownMessage& m : prompt->shown)
      if (m.text.startsWith(QLatin1String("An error has occured, please re-try")) &&
          m.text.contains(m.detail) && !m.detail.isEmpty())
        reported = true;
    EXPECT_TRUE(reported);
    EXPECT_EQ(Listing(folder.Path()), before);
    EXPECT_FALSE(QFileInfo::exists(climbed));
    EXPECT_FALSE(QFileInfo::exists(absolute));
    EXPECT_TRUE(TransactionExists(id));
    EXPECT_EQ(w->CurrentDataFile(), bookPath);
    EXPECT_TRUE(DM().Connected());
  }
}

TEST_F(TBackupTest, ValidateMissingFilesAndAnEmptyName) {
  auto w = StartOnBook();
  const auto id = Add(QDate::currentDate(), "-5");
  prompt->Clear();
  FindControl<QAction>(*w, "CompactRepair1")->trigger();
  EXPECT_EQ(prompt->BarTexts(2),
            QStringList{QStringLiteral("Validation and optimisation of the database is ready.")});
  EXPECT_TRUE(DM().Connected());
  EXPECT_TRUE(TransactionExists(id));

  prompt->Clear();
  const QString archive = folder.File(QStringLiteral("m.tillwick.zip"));
  EXPECT_FALSE(BackupDataFile(folder.File(QStringLiteral("missing.tillwick")), archive));
  EXPECT_EQ(prompt->BarTexts(2), QStringList{QStringLiteral("File not found to backup.")});
  EXPECT_FALSE(BackupDataFile(QString(), archive));
  QString current = bookPath;
  RestoreBackup(archive, folder.Path(), current);
  EXPECT_EQ(prompt->BarTexts(2), (QStringList{QStringLiteral("File not found to backup."),
                                              QStringLiteral("File not found to restore.")}));
  EXPECT_FALSE(QFileInfo::exists(archive));
  EXPECT_TRUE(DM().Connected());
}

TEST_F(TBackupTest, ARestoredFileWhosePasswordIsNotGivenIsNeverRead) {
  // Archives of protected copies: of the book itself and of another file.
  const QString other = NewBookFile(QStringLiteral("other.tillwick"));
  const QString archive = folder.File(QStringLiteral("protected.tillwick.zip"));
  SetFilePassword(QStringLiteral("pw"));
  ASSERT_TRUE(BackupDataFile(bookPath, archive));
  SetFilePassword(QString());
  {
    auto db = OpenRawDatabase(other, true);
    SQLite::Statement p(*db, "UPDATE MySettings SET Password=?");
    p.bind(1, MakePasswordRecord(QStringLiteral("pw")).toStdString());
    p.exec();
  }
  const QString otherArchive = folder.File(QStringLiteral("other.tillwick.zip"));
  ZipAddFile(otherArchive, other);
  const auto id = Add(QDate::currentDate(), "-5");
  Add(QDate::currentDate(), "-6");
  auto w = StartOnBook();

  // Another file replaced and refused: the file in use stays in use.
  prompt->Clear();
  prompt->AnswerYes();
  prompt->openFiles.push_back(otherArchive);
  FindControl<QAction>(*w, "Restore1")->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{QStringLiteral("Password incorrect!")});
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_EQ(DM().ConnectionPath(), bookPath);
  EXPECT_TRUE(DM().Connected());
  EXPECT_TRUE(TransactionExists(id));

  // The file in use replaced by a protected copy and refused: no file is open
  // and nothing of it is shown or read.
  prompt->Clear();
  prompt->AnswerYes();
  prompt->openFiles.push_back(archive);
  FindControl<QAction>(*w, "Restore1")->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{QStringLiteral("Password incorrect!")});
  EXPECT_TRUE(w->CurrentDataFile().isEmpty());
  EXPECT_FALSE(DM().Connected());
  EXPECT_THROW(DM().Db(), EDataFileError);
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->count(), 0);
  EXPECT_EQ(w->RegisterModel()->TransactionCount(), 0);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tillwick"));

  // Leaving touches no data file; the next start asks for the book's password.
  FindControl<QAction>(*w, "Exit1")->trigger();
  EXPECT_TRUE(w->EndRequested());
  EXPECT_EQ(Ini(QStringLiteral("last_opened_db")), bookPath);
  EXPECT_FALSE(QFileInfo::exists(bookPath + QStringLiteral(".before_close.zip")));
}

// While a backup has the connection closed, the main window paints but takes
// no input: a click there must not reopen the file or change the register.
TEST_F(TBackupTest, TheMainWindowTakesNoInputWhileABackupRuns) {
  auto w = StartOnBook();
  const int month = w->ShownMonth();
  const QString archive = folder.File(QStringLiteral("busy.tillwick.zip"));
  const QString other = NewBookFile(QStringLiteral("held.tillwick"));
  auto holder = OpenRawDatabase(other, true);  // keeps the lock waits going
  holder->exec("PRAGMA locking_mode=EXCLUSIVE");
  holder->exec("BEGIN EXCLUSIVE");
  holder->exec("COMMIT");
  bool clicked = false;
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(FindControl<QPushButton>(*w, "btnMoreDate"), Qt::LeftButton);
    QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
    clicked = true;
  });
  EXPECT_FALSE(BackupDataFile(other, archive));
  EXPECT_TRUE(clicked);
  EXPECT_EQ(w->ShownMonth(), month);
  holder.reset();
  EXPECT_TRUE(DM().Connected());
  EXPECT_TRUE(prompt->fileDialogs.empty());
}

namespace {
int RowsIn(const QString& file) {
  auto db = OpenRawDatabase(file, false);
  return db->execAndGet("SELECT count(*) FROM tbTransactions").getInt();
}
}  // namespace

// A data file opened through a link into another folder (a synced folder,
// say): compaction, backups and restores work on the file the link leads to,
// and the link stays a link, so later saves still reach the real file.
TEST_F(TBackupTest, ADataFileOpenedThroughALinkStaysALink) {
  TTempFolder linkFolder;
  const QString link = linkFolder.File(QStringLiteral("home.tillwick"));
  ASSERT_TRUE(QFile::link(bookPath, link));
  auto expectLinkHolds = [&](int rows) {
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), bookPath);
    DM().CloseConnection();
    EXPECT_EQ(RowsIn(bookPath), rows);
    DM().OpenConnection();
    for (const QString& name : Listing(linkFolder.Path()))
      EXPECT_TRUE(name.startsWith(QLatin1String("home.tillwick"))) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(link + QLatin1Char('x')));
    EXPECT_FALSE(QFileInfo::exists(bookPath + QLatin1Char('x')));
  };
  SetIni(QStringLiteral("last_opened_db"), link);
  auto w = StartMain();  // with the start-up backup and its compaction
  ASSERT_EQ(w->CurrentDataFile(), link);
  EXPECT_EQ(EntriesOf(link + QStringLiteral(".before_startup.zip")),
            QStringList{QStringLiteral("home.tillwick")});
  Add(QDate::currentDate(), "-5");
  expectLinkHolds(1);

  FindControl<QAction>(*w, "CompactRepair1")->trigger();
  Add(QDate::currentDate(), "-6");
  expectLinkHolds(2);

  const QString archive = linkFolder.File(QStringLiteral("home.tillwick.zip"));
  prompt->saveFiles.push_back(archive);
  FindControl<QAction>(*w, "Backup1")->trigger();
  EXPECT_EQ(EntriesOf(archive), QStringList{QStringLiteral("home.tillwick")});
  Add(QDate::currentDate(), "-7");
  expectLinkHolds(3);

  // The restore asks about the file the link leads to and replaces that file.
  prompt->Clear();
  prompt->AnswerYes();
  prompt->openFiles.push_back(archive);
  FindControl<QAction>(*w, "Restore1")->trigger();
  EXPECT_TRUE(prompt->Saw(
      QStringLiteral("If you choose to restore a file, it will be automatically opened after "
                     "restoration is complete.\r\nRestore the file ") +
      bookPath + QLatin1Char('?')));
  EXPECT_EQ(prompt->BarTexts(2), QStringList{QStringLiteral("Restore Complete.")});
  EXPECT_EQ(w->CurrentDataFile(), link);
  EXPECT_EQ(w->RegisterModel()->TransactionCount(), 2);
  Add(QDate::currentDate(), "-8");
  expectLinkHolds(3);
}

// A data file held by another program is not overwritten by a restore: no
// question about it, a message naming it, and its content stays.
TEST_F(TBackupTest, ARestoreSkipsAFileAnotherProgramHolds) {
  const QString other = NewBookFile(QStringLiteral("other.tillwick"));
  const QString archive = folder.File(QStringLiteral("both.tillwick.zip"));
  auto w = StartOnBook();
  ASSERT_TRUE(BackupDataFile(other, archive));
  ASSERT_TRUE(BackupDataFile(bookPath, archive));
  {
    auto db = OpenRawDatabase(other, true);
    db->exec(
        "INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES ('theirs', 'Expense', 0, ' "
        "')");
  }
  const QByteArray theirs = ReadAll(other);
  const auto id = Add(QDate::currentDate(), "-5");
  auto holder = OpenRawDatabase(other, true);  // another Tillwick, say
  holder->exec("PRAGMA locking_mode=EXCLUSIVE");
  holder->exec("BEGIN EXCLUSIVE");
  holder->exec("COMMIT");

  prompt->Clear();
  prompt->AnswerYes();
  prompt->openFiles.push_back(archive);
  FindControl<QAction>(*w, "Restore1")->trigger();

  // Asked about the book only; told about the held file by name.
  QStringList questions;
  for (const TShownMessage& m : prompt->shown)
    if (m.what == TShownMessage::Dialog && m.text.startsWith(QLatin1String("If you choose")))
      questions << m.text;
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains(bookPath));
  EXPECT_TRUE(
      prompt->Saw(QStringLiteral("The file ") + other +
                  QStringLiteral(" is in use by another program. It has not been restored.")));
  EXPECT_EQ(prompt->BarTexts(2),
            QStringList{QStringLiteral("Restore not completed successfully.")});
  holder.reset();
  EXPECT_EQ(ReadAll(other), theirs);
  EXPECT_FALSE(TransactionExists(id));  // the book itself was restored
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_TRUE(DM().Connected());
}

// Cancel pressed while the archive is being written: the cancel is the only
// report, the backup returns false, and the archive stays as it was.
TEST_F(TBackupTest, ACancelDuringTheZipStepReportsOnlyTheCancel) {
  auto w = StartOnBook();
  {
    // Enough incompressible notes that writing the archive takes a while.
    TStoreTransaction tx;
    QRandomGenerator gen(11);
    for (int i = 0; i < 3000; ++i) {
      QString note;
      for (int k = 0; k < 2000; ++k) note += QChar(0x21 + gen.bounded(94));
      TTransaction t = Entry(QStringLiteral("Cash"), QDate(2023, 1, 1), "-1");
      t.strNote = note;
      InsertTransaction(t);
    }
    tx.Commit();
  }
  const QString archive = folder.File(QStringLiteral("cancelled.tillwick.zip"));
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing archive" : "a new archive");
    QFile::remove(archive);
    if (existing) ZipAddFile(archive, folder.File(QStringLiteral("tillbase.data")));
    const QByteArray before = ReadAll(archive);
    bool clicked = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TfrmBackup*>(top);
        // The bar's first step is taken just before the archive is written.
        if (form && form->isVisible() && form->ProgressBar1->value() == 33 && !clicked) {
          clicked = true;
          form->btnCancel->click();
        }
      }
    });
    poll.start();
    prompt->Clear();
    prompt->saveFiles.push_back(archive);
    FindControl<QAction>(*w, "Backup1")->trigger();
    poll.stop();

    ASSERT_TRUE(clicked);
    EXPECT_EQ(prompt->BarTexts(0), QStringList{QStringLiteral("Backup cancelled.")});
    EXPECT_TRUE(prompt->BarTexts(2).isEmpty()) << prompt->BarTexts(2).join(", ").toStdString();
    EXPECT_EQ(ReadAll(archive), before);
    EXPECT_EQ(Listing(folder.Path()).filter(QStringLiteral("cancelled")).size(), existing ? 1 : 0);
    EXPECT_TRUE(DM().Connected());
  }
  // Called directly, the cancelled backup returns false.
  bool clicked = false;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TfrmBackup*>(top);
          form && form->isVisible() && form->ProgressBar1->value() == 33 && !clicked) {
        clicked = true;
        form->btnCancel->click();
      }
  });
  poll.start();
  EXPECT_FALSE(BackupDataFile(bookPath, archive));
  EXPECT_TRUE(clicked);
}

// A restore that replaces nothing (an archive error, a declined question, a
// locked archive, a held file) leaves the file in use open as it was: no
// second password question, nothing closed.
TEST_F(TBackupTest, AFailedRestoreLeavesTheProtectedFileOpenAsItWas) {
  const QString archive = folder.File(QStringLiteral("book.tillwick.zip"));
  ASSERT_TRUE(BackupDataFile(bookPath, archive));
  SetFilePassword(QStringLiteral("pw"));
  const auto id = Add(QDate::currentDate(), "-5");
  const QString damaged = folder.File(QStringLiteral("damaged.tillwick.zip"));
  WriteAll(damaged, ReadAll(archive).left(200));
  const QString readOnly = folder.File(QStringLiteral("readonly.tillwick.zip"));
  ASSERT_TRUE(QFile::copy(archive, readOnly));
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
  prompt->passwords.push_back(QStringLiteral("pw"));
  auto w = StartOnBook();
  ASSERT_EQ(w->CurrentDataFile(), bookPath);
  ASSERT_EQ(w->RegisterModel()->TransactionCount(), 1);
  const auto current = w->CurrentTransaction();

  const struct {
    const char* what;
    QString archive;
    const char* answer;  // to the overwrite question
  } cases[] = {{"damaged archive", damaged, ""},
               {"overwrite declined", archive, "No"},
               {"archive locked", readOnly, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompt->Clear();
    prompt->defaultDialogAnswer = QString::fromLatin1(c.answer);
    prompt->openFiles.push_back(c.archive);
    FindControl<QAction>(*w, "Restore1")->trigger();
    prompt->defaultDialogAnswer.clear();

    EXPECT_TRUE(prompt->passwordLabels.isEmpty());
    EXPECT_TRUE(prompt->BarTexts(0).isEmpty()) << prompt->BarTexts(0).join(", ").toStdString();
    EXPECT_EQ(w->CurrentDataFile(), bookPath);
    EXPECT_TRUE(DM().Connected());
    EXPECT_TRUE(TransactionExists(id));
    EXPECT_EQ(w->RegisterModel()->TransactionCount(), 1);
    EXPECT_EQ(w->CurrentTransaction(), current);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tillwick - ") + bookPath);
  }
  // A restore that did replace the file asks for the restored file's password.
  prompt->Clear();
  prompt->AnswerYes();
  prompt->passwords.push_back(QStringLiteral("pw"));
  prompt->openFiles.push_back(archive);
  FindControl<QAction>(*w, "Restore1")->trigger();
  EXPECT_EQ(prompt->passwordLabels.size(), 0);  // the archived copy has no password
  EXPECT_FALSE(TransactionExists(id));
  EXPECT_TRUE(DM().Connected());
}

// Damaged books are refused at start, by File > Open and by a restore, each
// with what is wrong; no automatic backup is replaced and no file written.
TEST_F(TBackupTest, DamagedBooksAreRefusedEverywhereAndNoBackupIsReplaced) {
  dm->CloseConnection();
  FillBook(bookPath, 2000);
  const QByteArray good = ReadAll(bookPath);
  const QString startup = bookPath + QStringLiteral(".before_startup.zip");
  const QString closing = bookPath + QStringLiteral(".before_close.zip");
  {
    auto w = StartOnBook();
    FindControl<QAction>(*w, "Exit1")->trigger();
    ASSERT_TRUE(w->EndRequested());
  }
  for (const TDamagedBook& c : DamagedBooks(good)) {
    SCOPED_TRACE(c.what);
    const QString reason = c.fault == TDataFileFault::Damaged
                               ? QStringLiteral("damaged")
                               : QStringLiteral("not a Tillwick data file");
    QByteArray startupBytes = ReadAll(startup);
    const QByteArray closingBytes = ReadAll(closing);
    ASSERT_FALSE(startupBytes.isEmpty());
    ASSERT_FALSE(closingBytes.isEmpty());

    // At start: the reason in the box, and the next start tries the same book.
    WriteAll(bookPath, c.bytes);
    prompt->Clear();
    {
      auto w = StartOnBook();
      EXPECT_TRUE(w->EndRequested());
      EXPECT_FALSE(ShownWith(*prompt, {bookPath, reason}).isEmpty())
          << prompt->Texts().join(" | ").toStdString();
      EXPECT_FALSE(prompt->Saw(QStringLiteral("Wrong Password")));
      EXPECT_EQ(Ini(QStringLiteral("last_opened_db")), bookPath);
      EXPECT_FALSE(DM().Connected());
    }
    EXPECT_EQ(ReadAll(bookPath), c.bytes);
    EXPECT_EQ(ReadAll(startup), startupBytes);
    EXPECT_EQ(ReadAll(closing), closingBytes);

    // By File > Open and by a restore, on the good book.
    WriteAll(bookPath, good);
    auto w = StartOnBook();
    ASSERT_EQ(w->CurrentDataFile(), bookPath);
    startupBytes = ReadAll(startup);
    const QString other = folder.File(QStringLiteral("other.tillwick"));
    WriteAll(other, c.bytes);
    prompt->Clear();
    prompt->openFiles.push_back(other);
    FindControl<QAction>(*w, "OpenTillwickfile1")->trigger();
    EXPECT_FALSE(ShownWith(*prompt, {reason}).isEmpty())
        << prompt->Texts().join(" | ").toStdString();
    EXPECT_EQ(ReadAll(other), c.bytes);
    EXPECT_EQ(w->CurrentDataFile(), bookPath);

    const QString archive = folder.File(QStringLiteral("damaged.tillwick.zip"));
    QFile::remove(archive);
    WriteRawZip(archive, {{"book.tillwick", c.bytes}});
    prompt->Clear();
    prompt->defaultDialogAnswer = QStringLiteral("Yes");
    prompt->openFiles.push_back(archive);
    FindControl<QAction>(*w, "Restore1")->trigger();
    prompt->defaultDialogAnswer.clear();
    EXPECT_FALSE(ShownWith(*prompt, {QStringLiteral("\"book.tillwick\""), reason}).isEmpty())
        << prompt->Texts().join(" | ").toStdString();
    EXPECT_FALSE(prompt->Saw(QStringLiteral("Restore Complete.")));
    EXPECT_EQ(w->CurrentDataFile(), bookPath);
    EXPECT_TRUE(DM().Connected());
    EXPECT_EQ(Count("tbTransactions"), 2000);
    EXPECT_EQ(ReadAll(startup), startupBytes);
    EXPECT_EQ(ReadAll(closing), closingBytes);
    EXPECT_EQ(Listing(folder.Path()).filter(QStringLiteral(".tw-")), QStringList{});
    w.reset();
    DM().CloseConnection();
  }
}

// A book damaged while open: Validate and every backup say so, and the
// archives made while it was good stay as they were.
TEST_F(TBackupTest, ValidateAndBackupsOfADamagedBookReportItAndKeepTheGoodArchives) {
  dm->CloseConnection();
  FillBook(bookPath, 2000);
  auto w = StartOnBook();
  const QString startup = bookPath + QStringLiteral(".before_startup.zip");
  const QString closing = bookPath + QStringLiteral(".before_close.zip");
  const QString manual = folder.File(QStringLiteral("manual.tillwick.zip"));
  ASSERT_TRUE(BackupDataFile(bookPath, manual));
  const QByteArray startupBytes = ReadAll(startup);
  const QByteArray manualBytes = ReadAll(manual);
  prompt->Clear();
  FindControl<QAction>(*w, "CompactRepair1")->trigger();
  EXPECT_EQ(prompt->BarTexts(2),
            QStringList{QStringLiteral("Validation and optimisation of the database is ready.")});

  DM().CloseConnection();
  const QByteArray damaged = DamagedBooks(ReadAll(bookPath)).at(0).bytes;
  WriteAll(bookPath, damaged);
  prompt->Clear();
  FindControl<QAction>(*w, "CompactRepair1")->trigger();
  EXPECT_TRUE(prompt->BarTexts(2).isEmpty());
  EXPECT_FALSE(ShownWith(*prompt, {QStringLiteral("Validation and optimisation of the database has "
                                                  "failed: The data file is damaged"),
                                   QStringLiteral("Help")})
                   .isEmpty())
      << prompt->Texts().join(" | ").toStdString();

  prompt->Clear();
  prompt->saveFiles.push_back(manual);
  FindControl<QAction>(*w, "Backup1")->trigger();
  EXPECT_FALSE(
      ShownWith(*prompt, {QStringLiteral("has not been written"), QStringLiteral("damaged")})
          .isEmpty())
      << prompt->Texts().join(" | ").toStdString();
  EXPECT_FALSE(prompt->Saw(QStringLiteral("Backup created.")));

  FindControl<QAction>(*w, "Exit1")->trigger();  // the closing backup is refused too
  EXPECT_TRUE(w->EndRequested());
  EXPECT_EQ(ReadAll(bookPath), damaged);
  EXPECT_EQ(ReadAll(manual), manualBytes);
  EXPECT_EQ(ReadAll(startup), startupBytes);
  EXPECT_FALSE(QFileInfo::exists(closing));
}

// On a full disk Validate, a backup and a restore (after its Yes) fail with
// the reason in the message; the book stays open as it was.
TEST_F(TBackupTest, AFullDiskFailsValidateBackupAndRestoreWithTheReasonAndTheBookStaysOpen) {
  dm->CloseConnection();
  FillBook(bookPath, 2000);
  auto w = StartOnBook();
  const QString archive = folder.File(QStringLiteral("book.tillwick.zip"));
  ASSERT_TRUE(BackupDataFile(bookPath, archive));
  const auto id = Add(QDate::currentDate(), "-5");  // not in the archive
  w->LoadRegister();
  const QByteArray archiveBytes = ReadAll(archive);
  const QString tooLarge = QString::fromLocal8Bit(strerror(EFBIG));
  {
    TFileSizeLimit limit(16 * 1024);
    prompt->Clear();
    FindControl<QAction>(*w, "CompactRepair1")->trigger();
    EXPECT_TRUE(prompt->BarTexts(2).isEmpty());
    EXPECT_FALSE(
        ShownWith(*prompt,
                  {QStringLiteral("Validation and optimisation of the database has failed: ")})
            .isEmpty());
    EXPECT_TRUE(DM().Connected());

    prompt->Clear();
    prompt->saveFiles.push_back(archive);
    FindControl<QAction>(*w, "Backup1")->trigger();
    EXPECT_FALSE(
        ShownWith(*prompt, {QStringLiteral("An error has occured, please re-try"), tooLarge})
            .isEmpty())
        << prompt->Texts().join(" | ").toStdString();
    EXPECT_FALSE(prompt->Saw(QStringLiteral("Backup created.")));

    prompt->Clear();
    prompt->openFiles.push_back(archive);
    prompt->AnswerYes();
    FindControl<QAction>(*w, "Restore1")->trigger();
    EXPECT_FALSE(
        ShownWith(*prompt, {QStringLiteral("An error has occured, please re-try"), tooLarge})
            .isEmpty())
        << prompt->Texts().join(" | ").toStdString();
    EXPECT_FALSE(prompt->Saw(QStringLiteral("Restore Complete.")));
  }
  EXPECT_EQ(ReadAll(archive), archiveBytes);
  EXPECT_EQ(w->CurrentDataFile(), bookPath);
  EXPECT_TRUE(DM().Connected());
  EXPECT_TRUE(TransactionExists(id));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tillwick - ") + bookPath);
  // Usable: a new transaction is stored.
  const auto later = Add(QDate::currentDate(), "-6");
  EXPECT_TRUE(TransactionExists(later));
  EXPECT_EQ(Listing(folder.Path()).filter(QStringLiteral(".tw-")), QStringList{});
}

// Work files that killed runs left are removed at the open and at exit.
TEST_F(TBackupTest, LeftoverWorkFilesAreRemovedAtOpenAndAtExit) {
  const QString atOpen = folder.File(QStringLiteral(".book.tillwick.tw-Ab12Cd"));
  const QString atExit = folder.File(QStringLiteral(".book.tillwick.before_close.zip.tw-Ef34Gh"));
  WriteAll(atOpen, "left by a kill");
  auto w = StartOnBook();
  EXPECT_FALSE(QFileInfo::exists(atOpen));
  WriteAll(atExit, "left by another kill");
  FindControl<QAction>(*w, "Exit1")->trigger();
  ASSERT_TRUE(w->EndRequested());
  EXPECT_FALSE(QFileInfo::exists(atExit));
}
