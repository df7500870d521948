/*
 * Checks how the program opens, refuses, locks, protects and creates its data files. The tests
 * call OpenDataFile or CreateDataFile and then compare the result, the messages the test prompt
 * collected, and the bytes or side files left on disk. The fixture starts with the book at
 * bookPath open in dm, and DM() gives the live module, so these calls work on shared state. Where
 * a lock must be seen from outside, a Python process takes part, since a lock does not bar the
 * process that owns it.
 */
#include "common/bookfixture.h"
#include "engine/ulookups.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/ufilelock.h"
#include "store/ustore.h"
#include "store/usettings.h"

#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

class DataFile : public TBookTest {
 protected:
  // Another process holding the file with SQLite's exclusive lock until killed.
  std::unique_ptr<QProcess> HoldInOtherProcess(const QString& path) {
    auto p = std::make_unique<QProcess>();
    // isolation_level=None stops Python from opening transactions by itself, so BEGIN EXCLUSIVE is
    // sent just as written. flush=True matters because output to a pipe is buffered: without it
    // the word would stay in the child during the sleep.
    p->start("python3", {"-c",
                         "import sqlite3,sys,time\n"
                         "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                         "c.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
                         "c.execute('BEGIN EXCLUSIVE')\n"
                         "print('held',flush=True)\n"
                         "time.sleep(60)\n",
                         path});
    // The child prints after BEGIN EXCLUSIVE has succeeded, so output here means the lock is held.
    // An ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(p->waitForReadyRead(10000));
    return p;
  }
};

}  // namespace

// Files Tillwick must refuse, each left exactly as it was.
TEST_F(DataFile, BadFilesAreRefusedAndLeftAlone) {
  const QString text = folder.File("text.tillwick");
  WriteAll(text, "Dear diary,\nnot a database.\n");
  const QString empty = folder.File("empty.tillwick");
  WriteAll(empty, "");
  const QString truncated = NewBookFile("truncated.tillwick");
  {
    // Half the file keeps the 100-byte SQLite header, which still gives the full page count, so
    // the file looks like SQLite but is too short.
    const QByteArray whole = ReadAll(truncated);
    WriteAll(truncated, whole.left(whole.size() / 2));
  }
  const QString foreign = folder.File("foreign.tillwick");
  {
    SQLite::Database db(foreign.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('hello')");
  }
  const QString newer = NewBookFile("newer.tillwick");
  {
    SQLite::Database db(newer.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA user_version=99");
  }
  const QString readOnly = NewBookFile("readonly.tillwick");
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

  struct Case {
    QString path;
    QString message;
  } cases[] = {
      {text, "File cannot be opened. The file is not a Tillwick data file."},
      {empty, "File cannot be opened. The file is not a Tillwick data file."},
      {truncated,
       "File cannot be opened. The data file is damaged: it is shorter than its header says."},
      {foreign, "File cannot be opened. The file is not a Tillwick data file."},
      {newer, "File cannot be opened: it was written by a newer version of Tillwick."},
      {readOnly, "File cannot be opened. Try closing it if it is open from another application."},
      {folder.File("missing.tillwick"), "File cannot be opened. The data file does not exist."},
      {"", "Please specify a filename."},
  };
  for (const auto& c : cases) {
    const QByteArray before = ReadAll(c.path);
    prompt->Clear();
    EXPECT_FALSE(OpenDataFile(c.path)) << c.path.toStdString();
    EXPECT_EQ(prompt->BarTexts(0), QStringList{c.message}) << c.path.toStdString();
    EXPECT_EQ(ReadAll(c.path), before) << c.path.toStdString();
    EXPECT_FALSE(QFile::exists(c.path + "-journal"));
    EXPECT_FALSE(DM().Connected());
    EXPECT_THROW(DM().Db(), EDataFileError);  // nothing of a refused file is read later
  }
}

// SQLite's largest page, 65,536 bytes, is written in the header as 1.
TEST_F(DataFile, LargestPageSizeOpens) {
  const QString big = NewBookFile("big pages.tillwick");
  {
    SQLite::Database db(big.toStdString(), SQLite::OPEN_READWRITE);
    // On an existing database page_size is just a request; VACUUM rebuilds the file and applies
    // it. Without it the old size would stay and the next check would stop the test.
    db.exec("PRAGMA page_size=65536; VACUUM;");
    ASSERT_EQ(db.execAndGet("PRAGMA page_size").getInt(), 65536);
  }
  const QByteArray header = ReadAll(big).left(18);
  // Bytes 16 and 17 hold the page size, and 65,536 is one more than two bytes can hold. The length
  // 2 is given because the text starts with a zero byte, which would otherwise end it.
  ASSERT_EQ(header.mid(16, 2), QByteArray("\x00\x01", 2));
  ASSERT_TRUE(OpenDataFile(big));
  EXPECT_TRUE(prompt->BarTexts(0).isEmpty());
  InsertTransaction(Entry("Cash", QDate(2024, 1, 1), "12.34"));
  EXPECT_EQ(CurrentBalance(1), Money::Parse("12.34"));
}

TEST_F(DataFile, FileHeldElsewhereIsRefused) {
  const QString other = NewBookFile("other.tillwick");
  // Held by another process.
  auto holder = HoldInOtherProcess(other);
  const QByteArray before = ReadAll(other);
  EXPECT_TRUE(IsFileLocked(other));
  EXPECT_FALSE(OpenDataFile(other));
  EXPECT_EQ(prompt->BarTexts(0).value(0),
            "File cannot be opened. Try closing it if it is open from another application.");
  holder->kill();
  // The system drops the locks when the process ends, and kill() does not wait for that; without
  // this line the lock check below could still find the file held.
  holder->waitForFinished();
  EXPECT_EQ(ReadAll(other), before);
  EXPECT_FALSE(IsFileLocked(other));

  // Held by another Tillwick connection in this process.
  ASSERT_TRUE(OpenDataFile(bookPath));
  // OpenDataFile now works on this module, while dm keeps its own connection to the same file.
  // Both are in one process, where fcntl locks do not conflict, so this differs from the case
  // above.
  TMyDataModule second;  // becomes the live module
  EXPECT_FALSE(OpenDataFile(bookPath));
  EXPECT_TRUE(IsFileLocked(bookPath));
}

// A POSIX process loses its fcntl locks on a file as soon as it closes any descriptor of it. A
// check that opened and closed the book could therefore unlock it unnoticed, which the outside
// probe would reveal.
TEST_F(DataFile, OpenFileStaysLockedAndUsable) {
  InsertTransaction(Entry("Cash", QDate(2024, 1, 1), "1"));
  // Asking does not loosen our own lock.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsFileLocked(bookPath));
  // timeout=0 makes SQLite report the lock at once instead of waiting for it, and the script turns
  // that error into the word compared below.
  QProcess probe;
  probe.start("python3",
              {"-c",
               "import sqlite3,sys\n"
               "c=sqlite3.connect(sys.argv[1],timeout=0)\n"
               "try:\n c.execute('SELECT count(*) FROM tbAccount').fetchall(); print('read')\n"
               "except sqlite3.OperationalError as e: print('locked')\n",
               bookPath});
  ASSERT_TRUE(probe.waitForFinished(10000));
  EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "locked");
  EXPECT_EQ(CurrentBalance(1), Money::Parse("1"));
  dm->CloseConnection();
  EXPECT_FALSE(IsFileLocked(bookPath));
  // After a close, no side file is left: the data file alone is complete.
  EXPECT_FALSE(QFile::exists(bookPath + "-journal"));
  EXPECT_FALSE(QFile::exists(bookPath + "-wal"));
}

TEST_F(DataFile, PasswordRecords) {
  const QString a = MakePasswordRecord("S3cret Ünï");
  const QString b = MakePasswordRecord("S3cret Ünï");
  EXPECT_NE(a, b);  // fresh salt each time
  EXPECT_TRUE(IsHashedPasswordRecord(a));
  EXPECT_LT(a.size(), 255);
  EXPECT_FALSE(a.contains("S3cret"));
  // Both records hold the same password under different salts, so the check must take the salt
  // from the record itself.
  for (const QString& r : {a, b}) {
    EXPECT_TRUE(VerifyPasswordRecord(r, "S3cret Ünï"));
    EXPECT_FALSE(VerifyPasswordRecord(r, "s3cret Ünï"));
    EXPECT_FALSE(VerifyPasswordRecord(r, ""));
  }
  // Legacy plain records: exactly their own letter case.
  EXPECT_TRUE(VerifyPasswordRecord("Plain", "Plain"));
  EXPECT_FALSE(VerifyPasswordRecord("Plain", "plain"));
  EXPECT_FALSE(VerifyPasswordRecord("Plain", ""));
  // This and the next check cover both ways of comparing too little: a longer text that begins
  // with the record, and a shorter one that the record begins with.
  EXPECT_FALSE(VerifyPasswordRecord("Plain", "Plain2"));  // starts with the right one
  EXPECT_FALSE(VerifyPasswordRecord("Plain", "Plai"));
  EXPECT_TRUE(VerifyPasswordRecord("", "anything"));
}

TEST_F(DataFile, ProtectedFileAsksAndRefusesWithoutReading) {
  SetFilePassword("Open Sesame");
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Password has been set"});
  EXPECT_TRUE(IsHashedPasswordRecord(ReadSetting(SettingColumn::Password)));
  InsertTransaction(Entry("Cash", QDate(2024, 1, 1), "1"));
  dm->CloseConnection();
  EXPECT_FALSE(ReadAll(bookPath).contains("Open Sesame"));

  // The test prompt answers from this list, one entry for each open in this test. A hashed record
  // is as strict about letter case as a plain one.
  prompt->passwords = {"open sesame"};
  EXPECT_FALSE(OpenDataFile(bookPath));
  EXPECT_EQ(prompt->BarTexts(0).last(), "Password incorrect!");
  EXPECT_THROW(DM().Db(), EDataFileError);
  prompt->passwords = {};  // Cancel
  EXPECT_FALSE(OpenDataFile(bookPath));
  prompt->passwords = {"Open Sesame"};
  EXPECT_TRUE(OpenDataFile(bookPath));
  EXPECT_EQ(CurrentBalance(1), Money::Parse("1"));
  // Legacy plain password written by an older program.
  WriteSettingText(SettingColumn::Password, "OldPlain");
  prompt->passwords = {"oldplain", "OldPlain"};
  EXPECT_FALSE(OpenDataFile(bookPath));
  EXPECT_TRUE(OpenDataFile(bookPath));
  SetFilePassword("");
  EXPECT_EQ(ReadSetting(SettingColumn::Password), "");
}

TEST_F(DataFile, SettingsRowDrivesFormatAndSwitches) {
  // The rows run in order on one book, and their order counts. The NULL row wants 3, the value the
  // row before it set, while the text "abc" wants 2. The rows with a plain 3 between the bad
  // numbers put the digits back, so that a wanted 2 cannot be left over from the row before. In
  // this table "N" turns a switch off, while "n" and "x" leave it on.
  struct Case {
    QVariant digits;
    const char* backup;
    const char* autoTx;
    int wantDigits;
    bool wantBackup, wantTx;
  } cases[] = {
      {3, "Y", "Y", 3, true, true},
      {QVariant(), "N", "N", 3, false, false},
      {2, "x", "", 2, true, true},
      {QVariant("abc"), "", "N", 2, true, false},
      {QVariant("3"), "n", "Y", 3, true, true},
      // Read as whole numbers; a number out of range, or not whole, gives 2.
      {QVariant("1e300"), "Y", "Y", 2, true, true},
      {3, "Y", "Y", 3, true, true},
      {-1, "Y", "Y", 2, true, true},
      {4, "Y", "Y", 4, true, true},
      {9, "Y", "Y", 2, true, true},
      {3, "Y", "Y", 3, true, true},
      {QVariant("2.5"), "Y", "Y", 2, true, true},
      {3, "Y", "Y", 3, true, true},
      {QVariant("99999999999999999999"), "Y", "Y", 2, true, true},
      {3, "Y", "Y", 3, true, true},
  };
  for (const auto& c : cases) {
    {
      // The block ends the statement before OpenDataFile replaces the connection it was prepared
      // on.
      TQuery q =
          DM().Query("UPDATE MySettings SET DefaultDigits=?, AutoBackup=?, AutoTransaction=?");
      if (c.digits.isNull())
        q->bind(1);
      else if (c.digits.typeId() == QMetaType::Int)
        q->bind(1, c.digits.toInt());
      else
        q->bind(1, c.digits.toString().toStdString());
      q->bind(2, c.backup);
      q->bind(3, c.autoTx);
      q->exec();
    }
    ASSERT_TRUE(OpenDataFile(bookPath));
    EXPECT_EQ(DM().Digits(), c.wantDigits);
    EXPECT_EQ(DM().AutoBackup(), c.wantBackup);
    EXPECT_EQ(DM().AutoTransaction(), c.wantTx);
  }
  EXPECT_EQ(DM().Mask(), "0.000");
  WriteSettingNumber(SettingColumn::DefaultAccountId, -1);
  EXPECT_EQ(ReadSetting(SettingColumn::DefaultAccountId), "-1");
  // A column name becomes part of the SQL text and cannot be bound as a value, so ReadSetting has
  // to throw on an unknown one.
  EXPECT_THROW(ReadSetting("Password FROM MySettings; --"), std::invalid_argument);
}

TEST_F(DataFile, CreateFromTemplate) {
  std::vector<QString> captions;
  QObject::connect(dm.get(), &TMyDataModule::CaptionChanged,
                   [&](const QString& c) { captions.push_back(c); });
  int wizardRuns = 0;
  dm->ShowNewFileWizard = [&] { ++wizardRuns; };

  EXPECT_FALSE(CreateDataFile(bookPath, folder.Path()));
  EXPECT_EQ(prompt->BarTexts(0).last(), "File cannot be created as it already exists.");
  EXPECT_FALSE(CreateDataFile("", folder.Path()));
  EXPECT_EQ(prompt->BarTexts(0).last(), "Please specify a filename.");
  TTempFolder noTemplate;
  EXPECT_FALSE(CreateDataFile(folder.File("new1.tillwick"), noTemplate.Path()));
  EXPECT_EQ(prompt->BarTexts(0).last(), "File could not be created");
  EXPECT_FALSE(QFile::exists(folder.File("new1.tillwick")));

  // The file left behind had 3 decimals and no automatic backups; a new file
  // brings its own settings.
  WriteSettingNumber(SettingColumn::DefaultDigits, 3);
  WriteSettingText(SettingColumn::AutoBackup, "N");
  // Without this open the module could still be at 2 digits, and the 2 expected after the creation
  // would prove nothing.
  ASSERT_TRUE(OpenDataFile(bookPath));
  ASSERT_EQ(DM().Digits(), 3);
  const QString fresh = folder.File("fresh.tillwick");
  ASSERT_TRUE(CreateDataFile(fresh, folder.Path()));
  EXPECT_EQ(DM().Digits(), 2);
  EXPECT_TRUE(DM().AutoBackup());
  // Counted over the whole test, so 1 also shows that the three refused creations did not start
  // the wizard.
  EXPECT_EQ(wizardRuns, 1);
  EXPECT_EQ(captions.back(), "Tillwick - " + fresh);
  // Exactly the required rows.
  EXPECT_EQ(Count("MySettings"), 1);
  EXPECT_EQ(Count("tbPayee", "PayeeName IS NULL"), 1);
  EXPECT_EQ(Count("tbCategory", "CategoryDescription IS NULL"), 1);
  EXPECT_EQ(Count("tbAccount"), 2);
  EXPECT_EQ(Count("tbCurrency", "IsBaseCurrency=1 AND CurrencyRate=1"), 1);
  EXPECT_EQ(Count("tbTransactions"), 0);
  EXPECT_EQ(ReadSetting(SettingColumn::Password), "");
}

TEST(Identifiers, OnlyOurOwnNamesReachSql) {
  EXPECT_TRUE(IsKnownIdentifier("tbPayee"));
  EXPECT_TRUE(IsKnownIdentifier("PAYEEID"));
  // Letter case is ignored but nothing else: the trailing space makes this an unknown name.
  EXPECT_FALSE(IsKnownIdentifier("tbPayee "));
  EXPECT_FALSE(IsKnownIdentifier("x; DROP TABLE tbPayee"));
  EXPECT_THROW(SqlIdentifier("sqlite_master"), std::invalid_argument);
}
