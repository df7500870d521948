// Compaction, the zip layer and the exclusive-open test, on real files.
#include "common/bookfixture.h"
#include "common/faults.h"
#include "common/tempfolder.h"
#include "engine/utransaction.h"
#include "store/ubackup.h"
#include "store/udatamodule.h"
#include "store/ufilelock.h"
#include "store/uschema.h"
#include "store/ustore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <zip.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// ---------------------------------------------------------------- other processes

const char* const kHoldSqlite =
    "import sqlite3,sys\n"
    "c=sqlite3.connect(sys.argv[1],isolation_level=None,timeout=0)\n"
    "c.execute('BEGIN EXCLUSIVE')\n"
    "print('held',flush=True)\n"
    "sys.stdin.read()\n";

// Takes flock's whole-file lock, which on Linux is separate from the record locks SQLite uses, so
// a test for one kind does not notice the other. A read-only open is enough for LOCK_EX. The word
// "held" is printed after flock returns, and the read on stdin then keeps the process, and with it
// the lock, alive.
const char* const kHoldFlock =
    "import fcntl,sys\n"
    "f=open(sys.argv[1],'rb')\n"
    "fcntl.flock(f,fcntl.LOCK_EX)\n"
    "print('held',flush=True)\n"
    "sys.stdin.read()\n";

// Another program holding `path` until the object ends (its stdin closes).
class THolder {
 public:
  // Blocks until the script has printed its first line, so the lock is in place before the caller
  // goes on. A script that fails to get its lock ends without that line, m_line stays empty and
  // Holding() is false; callers assert on Holding() before they test anything.
  THolder(const char* script, const QString& path) {
    m_proc.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Output may arrive in pieces, so a complete line is waited for, not just some bytes. The loop
    // also ends when the process exits or is silent for 60 seconds.
    while (!m_proc.canReadLine() && m_proc.waitForReadyRead(60000)) {
    }
    m_line = m_proc.readLine().trimmed();
  }
  // Closing stdin ends the script's read, and the process exit releases its lock. The last wait
  // covers the killed case too: once the destructor returns the process is gone, so a check for
  // "free again" right afterwards does not race with it.
  ~THolder() {
    m_proc.closeWriteChannel();
    if (!m_proc.waitForFinished(60000)) m_proc.kill();
    m_proc.waitForFinished();
  }
  bool Holding() const { return m_line == "held"; }

 private:
  QProcess m_proc;
  QByteArray m_line;
};

// What a second program gets when it asks for SQLite's exclusive lock now:
// "got" or "busy".
QString OtherProgramTriesLock(const QString& path) {
  // The try has to come from another process, because POSIX record locks, which SQLite uses on
  // Unix, do not conflict within one process. With timeout=0 a held lock is reported at once. A
  // lock that is got goes away again when the script ends.
  QProcess p;
  p.start(QStringLiteral("python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sqlite3,sys\n"
                          "c=sqlite3.connect(sys.argv[1],isolation_level=None,timeout=0)\n"
                          "try:\n"
                          "  c.execute('BEGIN EXCLUSIVE'); print('got')\n"
                          "except sqlite3.OperationalError:\n"
                          "  print('busy')\n"),
           path});
  p.waitForFinished(60000);
  // A script that crashes or hangs yields an empty string, which is neither "got" nor "busy", so a
  // comparison with either fails instead of passing by accident.
  return QString::fromLatin1(p.readAllStandardOutput().trimmed());
}

// ---------------------------------------------------------------- files

QStringList Listing(const QString& folder) {
  // Hidden entries are included so that dot-named work files show up, and System so that links
  // leading nowhere do. Leaving either out would let a leftover pass unnoticed in the listing
  // checks.
  QStringList l =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // Plain character order, and expected lists must be written in it: "b.tillwick" sorts before
  // "backup.zip" because '.' comes before 'a'.
  l.sort();
  return l;
}

// Sets access and modification time to a whole second, which makes the time comparisons in the
// freshen test exact. The ASSERT leaves this helper but not the calling test; the same holds for
// the ASSERTs in MakeZip.
void SetModified(const QString& path, time_t when) {
  struct utimbuf t {
    when, when
  };
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &t), 0);
}

// A name ending in '/' stands for a folder entry; its data is ignored.
struct TEntry {
  QByteArray name;
  QByteArray data;
};

// An archive written by libzip directly; stored (not deflated) when asked,
// so that a test can find and damage an entry's bytes.
void MakeZip(const QString& path, const std::vector<TEntry>& entries, bool stored = false) {
  int err = 0;
  // ZIP_TRUNCATE drops the content of an archive already at this path, so a test can call MakeZip
  // twice on one name and get just the second set of entries.
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const TEntry& e : entries) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it as late as zip_close,
    // so the entries' bytes must stay unchanged until then; they do, as the vector outlives the
    // call.
    zip_source_t* s = zip_source_buffer(za, e.data.constData(), e.data.size(), 0);
    ASSERT_NE(s, nullptr);
    zip_int64_t index = e.name.endsWith('/') ? zip_dir_add(za, e.name.constData(), 0)
                                             : zip_file_add(za, e.name.constData(), s, 0);
    // zip_file_add takes over the source when it succeeds, but a folder entry has no use for one,
    // so it is freed here. Freeing it for a file entry as well would free it twice.
    if (e.name.endsWith('/')) zip_source_free(s);
    ASSERT_GE(index, 0) << zip_strerror(za);
    if (stored) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // libzip writes the archive here, so errors in writing or in reading the sources show up in this
  // result and not in the add calls above.
  ASSERT_EQ(zip_close(za), 0);
}

// The bytes of one entry, read with libzip directly.
QByteArray EntryData(const QString& archive, const char* name) {
  // Failures come back as marker texts such as "<no entry>" instead of an exception, so a failed
  // EXPECT_EQ shows which step went wrong. No test content uses these texts.
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
  if (!za) return "<no archive>";
  QByteArray out = "<no entry>";
  zip_stat_t st;
  if (zip_stat(za, name, 0, &st) == 0) {
    out = QByteArray(static_cast<int>(st.size), '\0');
    zip_file_t* f = zip_fopen(za, name, 0);
    // st.size is the unpacked size, so a short read or a read error (-1) both differ from it and
    // give the marker.
    if (!f || zip_fread(f, out.data(), st.size) != static_cast<zip_int64_t>(st.size))
      out = "<unreadable>";
    if (f) zip_fclose(f);
  }
  // Closes the archive without writing anything back, which is all a read-only look needs.
  zip_discard(za);
  return out;
}

// ---------------------------------------------------------------- a book

class BackupBook : public TBookTest {
 protected:
  // Rows in the book's Cash account; most are deleted again so that the
  // file holds free pages for a compaction to drop.
  void FillAndThin() {
    // Inserts 400 rows and keeps those whose id divides by 4. With ids 1 to 400 these are 4, 8,
    // ... 400, which is the 100 the tests count. The 300-character note makes the rows bulky:
    // 120,000 characters go in and 90,000 are deleted again, enough for the file size to drop
    // visibly. One transaction covers the inserts and the delete.
    TStoreTransaction tx;
    const QString note(300, QLatin1Char('n'));
    for (int i = 0; i < 400; ++i) {
      TTransaction t = Entry(QStringLiteral("Cash"), QDate(2024, 1, 1).addDays(i % 300), "-1.25");
      t.strNote = note;
      InsertTransaction(t);
    }
    DM().Exec("DELETE FROM tbTransactions WHERE TransactionId % 4 <> 0");
    tx.Commit();
  }
  long long AmountSum() {
    // sum() over no rows is NULL, and coalesce turns that into 0. The value is the raw stored
    // integer; tests compare it before and after a compaction, so its unit does not matter.
    return DM().Db().execAndGet("SELECT coalesce(sum(Amount),0) FROM tbTransactions").getInt64();
  }
};

qint64 SizeOf(const QString& path) { return QFileInfo(path).size(); }

}  // namespace

// ================================================================ compaction

TEST_F(BackupBook, CompactionKeepsTheRowsAndDropsTheFreePages) {
  FillAndThin();
  ASSERT_EQ(Count("tbTransactions"), 100);
  const long long sum = AmountSum();
  // The connection has to go first: a compaction of a book that is still open fails, as a later
  // test shows. It also gives a settled file size to compare with.
  dm->CloseConnection();
  const qint64 before = SizeOf(bookPath);

  ASSERT_TRUE(CompactDataFile(bookPath));

  // The compaction's work file is the book's path with "x" added; after a success it must be gone.
  EXPECT_FALSE(QFileInfo::exists(bookPath + "x"));
  EXPECT_LT(SizeOf(bookPath), before);
  dm->OpenConnection();
  EXPECT_EQ(Count("tbTransactions"), 100);
  EXPECT_EQ(AmountSum(), sum);
  // The name keys and their index come through.
  EXPECT_EQ(Count("tbAccount", "AccountDescriptionKey = 'cash'"), 1);
  // integrity_check also compares the indexes with their tables, so it catches an index that was
  // copied but no longer matches its rows.
  EXPECT_EQ(DM().Db().execAndGet("PRAGMA integrity_check").getString(), "ok");
  // Reading alone would not show that the rewritten file still takes new rows through the normal
  // insert path: 100 + 1.
  InsertTransaction(Entry(QStringLiteral("Cash"), QDate(2024, 5, 1), "3.00"));
  EXPECT_EQ(Count("tbTransactions"), 101);
}

TEST_F(BackupBook, CompactionRefusesWhatItCannotSafelyRewrite) {
  dm->CloseConnection();
  const QByteArray book = ReadAll(bookPath);
  struct TCase {
    const char* what;
    std::function<void(const QString& path)> make;
    // Null means no leftover, which is what the {} in most cases gives. An empty but non-null
    // array would count as a leftover.
    QByteArray leftoverWork;  // a work file from an earlier failure, kept as it is
  };
  // The truncated case keeps the start of the file, so its header still looks like a database, but
  // ends 100 bytes past the middle, which is not on a page boundary. The last case has a sound
  // book and fails purely because of the file next to it.
  const std::vector<TCase> cases = {
      {"text file", [](const QString& p) { WriteAll(p, "date,amount\n01/02/2024,5\n"); }, {}},
      {"empty file", [](const QString& p) { WriteAll(p, {}); }, {}},
      {"truncated database",
       [&](const QString& p) { WriteAll(p, book.left(book.size() / 2 + 100)); },
       {}},
      {"database without our tables",
       [](const QString& p) {
         // A valid SQLite file, so the refusal has to come from the missing tables and not from
         // the format. The connection closes at the end of the lambda, before the compaction runs,
         // and so cannot be the reason for the failure.
         SQLite::Database db(p.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('a')");
       },
       {}},
      {"read-only book",
       [&](const QString& p) {
         // The content is written before the mode is set to 0444, as the write needs permission;
         // the book itself is sound.
         WriteAll(p, book);
         ::chmod(QFile::encodeName(p).constData(), 0444);
       },
       {}},
      {"leftover work file held by another program", [&](const QString& p) { WriteAll(p, book); },
       book},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = folder.File(QStringLiteral("case%1.tillwick").arg(n++));
    c.make(path);
    const bool leftover = !c.leftoverWork.isNull();
    if (leftover) WriteAll(path + "x", c.leftoverWork);
    // Taken after make() and before the compaction, so the comparison below covers every byte of
    // the prepared file, whatever kind it is.
    const QByteArray bytes = ReadAll(path);
    std::unique_ptr<THolder> holder;
    if (leftover) {
      // The lock is on the work file and not on the book. The compaction must notice that the name
      // it wants to use belongs to somebody else.
      holder = std::make_unique<THolder>(kHoldSqlite, path + "x");
      ASSERT_TRUE(holder->Holding());
    }

    EXPECT_FALSE(CompactDataFile(path));
    // Ends the other program before the files are compared. It took the lock without writing, so
    // the leftover must still hold its original bytes.
    holder.reset();

    EXPECT_EQ(ReadAll(path), bytes);
    // A work file exists afterwards exactly when one was there before: a failed compaction removes
    // its own and leaves a foreign one.
    EXPECT_EQ(QFileInfo::exists(path + "x"), leftover);
    if (leftover) {
      EXPECT_EQ(ReadAll(path + "x"), c.leftoverWork);
    }
    EXPECT_EQ(QFileInfo::exists(path + "-journal"), false);
  }
}

TEST_F(BackupBook, CompactionOfTheOpenFileFailsAndTheConnectionKeepsItsLock) {
  // Closing any descriptor of a file drops all POSIX record locks the process has on it. Reading
  // the book here would therefore release the fixture connection's lock and spoil the "busy" check
  // below.
  const qint64 size = SizeOf(bookPath);  // stat only: reading would drop our lock

  EXPECT_FALSE(CompactDataFile(bookPath));

  EXPECT_FALSE(QFileInfo::exists(bookPath + "x"));
  EXPECT_EQ(SizeOf(bookPath), size);
  // A failed compaction that had opened and closed the book in this process would have dropped the
  // lock silently, and the other program would print "got". The insert below then shows that the
  // connection itself still works.
  EXPECT_EQ(OtherProgramTriesLock(bookPath), "busy");
  InsertTransaction(Entry(QStringLiteral("Cash"), QDate(2024, 5, 1), "3.00"));
  EXPECT_EQ(Count("tbTransactions"), 1);
}

TEST_F(BackupBook, CompactionOfAFileAnotherProgramHoldsFails) {
  // With our own connection closed, the other program is the sole reason for the refusal.
  dm->CloseConnection();
  // Both kinds of lock are tried, since a check through SQLite alone would miss flock and the
  // other way round. The holder dies at the end of each round, which frees the book for the next
  // script.
  for (const char* script : {kHoldSqlite, kHoldFlock}) {
    SCOPED_TRACE(script);
    const QByteArray bytes = ReadAll(bookPath);
    THolder other(script, bookPath);
    ASSERT_TRUE(other.Holding());

    EXPECT_FALSE(CompactDataFile(bookPath));

    // These locks are advisory, so the file can be read and compared while the other program still
    // holds it.
    EXPECT_EQ(ReadAll(bookPath), bytes);
    EXPECT_FALSE(QFileInfo::exists(bookPath + "x"));
  }
}

// A data file opened through a link (into a synced folder, say): the real
// file is compacted and the link stays a link.
TEST_F(BackupBook, CompactionThroughALinkRewritesTheRealFileAndKeepsTheLink) {
  FillAndThin();
  const long long sum = AmountSum();
  dm->CloseConnection();
  // Measured on the real file, since that is the one that has to shrink.
  const qint64 before = SizeOf(bookPath);
  const QString links = folder.File("links");
  QDir().mkpath(links);
  const QString link = links + "/book.tillwick";
  ASSERT_TRUE(QFile::link(bookPath, link));

  ASSERT_TRUE(CompactDataFile(link));

  // Renaming a new file over the link's own name would leave a regular file here and an
  // uncompacted book at the other end. The link, its target and the real file's size are checked
  // together to rule that out.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), bookPath);
  EXPECT_LT(SizeOf(bookPath), before);
  // The work file may be made neither beside the link nor left beside the real book, which the
  // next check covers.
  EXPECT_EQ(Listing(links), QStringList{"book.tillwick"});
  EXPECT_FALSE(QFileInfo::exists(bookPath + "x"));
  // Opened by way of the link, so the counts also prove that the link still leads to the compacted
  // book.
  auto db = OpenRawDatabase(link, false);
  EXPECT_EQ(db->execAndGet("SELECT count(*) FROM tbTransactions").getInt(), 100);
  EXPECT_EQ(db->execAndGet("SELECT coalesce(sum(Amount),0) FROM tbTransactions").getInt64(), sum);
}

// A work file left by a crash that nobody holds is set aside under a time
// stamp, never deleted, and the compaction goes on.
TEST_F(BackupBook, LeftoverWorkFileIsSetAsideAndTheCompactionGoesOn) {
  FillAndThin();
  dm->CloseConnection();
  const QByteArray book = ReadAll(bookPath);
  // The leftovers range from nothing to a complete, valid database. What is in the work file must
  // not matter: it may be somebody's last good copy, so even the empty one is kept.
  const struct {
    const char* what;
    QByteArray leftover;
    bool earlierAside;  // a set-aside file of the same second already there
  } cases[] = {{"half written", book.left(4096), false},
               {"empty", QByteArray(""), false},
               {"a whole database", book, false},
               {"a second leftover within the same second", "second", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, so the count of set-aside files below is not mixed up with those of
    // the case before.
    TTempFolder place;
    const QString path = place.File(QStringLiteral("book%1.tillwick").arg(n++));
    WriteAll(path, book);
    WriteAll(path + "x", c.leftover);
    const qint64 before = SizeOf(path);
    QStringList earlier;
    if (c.earlierAside) {
      // Same second, same name: the new one must not replace it.
      for (int i = -1; i <= 1; ++i) {
        // The clock may tick between this loop and the compaction, so names for the previous, the
        // current and the next second are all taken in advance. Whichever second the compaction
        // uses, its first choice of name is occupied, provided it gets there within about a
        // second.
        const QString stamp = QDateTime::currentDateTime().addSecs(i).toString("yyyyMMdd-HHmmss");
        WriteAll(path + "x.leftover-" + stamp, "first");
        earlier << QFileInfo(path).fileName() + "x.leftover-" + stamp;
      }
    }

    ASSERT_TRUE(CompactDataFile(path));

    EXPECT_FALSE(QFileInfo::exists(path + "x"));
    EXPECT_LT(SizeOf(path), before);
    const QStringList aside =
        QDir(place.Path())
            .entryList({QFileInfo(path).fileName() + "x.leftover-*"}, QDir::Files | QDir::Hidden);
    // Exactly one new file is expected beside those made in advance: 1 in the first three cases
    // and 1 + 3 = 4 in the last.
    ASSERT_EQ(aside.size(), 1 + earlier.size()) << aside.join(", ").toStdString();
    for (const QString& name : aside) {
      // The optional group at the end allows for a number added when the stamped name is already
      // taken.
      EXPECT_TRUE(QRegularExpression("x\\.leftover-\\d{8}-\\d{6}(-\\d+)?$").match(name).hasMatch())
          << name.toStdString();
      const QByteArray content = ReadAll(place.File(name));
      // Files made in advance must still say "first"; the one new name must carry the leftover's
      // bytes. Together they show that nothing was replaced and nothing was lost.
      if (earlier.contains(name))
        EXPECT_EQ(content, "first");
      else
        EXPECT_EQ(content, c.leftover);
    }
  }
}

// ================================================================ IsFileLocked
// ================================================================ IsFileLocked

TEST_F(BackupBook, FileLockTestSeesEveryHolder) {
  const QString text = folder.File(QStringLiteral("notes.txt"));
  WriteAll(text, "some notes\n");
  const QString closedBook = NewBookFile(QStringLiteral("other.tillwick"));

  // A path with no file counts as free, not as locked.
  EXPECT_FALSE(IsFileLocked(folder.File(QStringLiteral("missing.tillwick"))));
  EXPECT_FALSE(IsFileLocked(closedBook));
  EXPECT_FALSE(IsFileLocked(text));

  // Our own open connection: locked, and the test leaves the lock in place.
  EXPECT_TRUE(IsFileLocked(bookPath));
  // A lock test that opened and closed the book in this process would drop the connection's record
  // locks without any error. Asking from a second process is what shows they are still there.
  EXPECT_EQ(OtherProgramTriesLock(bookPath), "busy");
  InsertTransaction(Entry(QStringLiteral("Cash"), QDate(2024, 5, 1), "3.00"));
  EXPECT_EQ(Count("tbTransactions"), 1);

  // The text file is tried with flock alone: SQLite's BEGIN EXCLUSIVE fails on a file that is no
  // database, so that script could not hold it.
  struct TCase {
    const char* script;
    QString path;
  } cases[] = {{kHoldSqlite, closedBook}, {kHoldFlock, closedBook}, {kHoldFlock, text}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path.toStdString() + c.script);
    THolder other(c.script, c.path);
    ASSERT_TRUE(other.Holding());
    EXPECT_TRUE(IsFileLocked(c.path));
  }
  EXPECT_FALSE(IsFileLocked(closedBook));  // free again once the holders are gone

  // Nobody holds these files now, but without write permission they count as locked too: the
  // answer covers files that cannot be opened for writing.
  for (const QString& p : {closedBook, text}) {
    ::chmod(QFile::encodeName(p).constData(), 0444);
    EXPECT_TRUE(IsFileLocked(p)) << p.toStdString();
  }
}

// ================================================================ zip: backup

TEST(ZipBackup, OneEntryPerFileNewestCopyWins) {
  TTempFolder folder;
  QDir().mkpath(folder.File("a"));
  const QString b = folder.File("a/b.tillwick");
  const QString c = folder.File("a/c.tillwick");
  const QString archive = b + ".before_startup.zip";
  WriteAll(b, "first copy of b");
  WriteAll(c, "the other book c");

  // The entry is named after the bare file, without the "a/" folder, so that a restore can put it
  // into any folder.
  ZipAddFile(archive, b);
  EXPECT_EQ(ZipEntryNames(archive), QStringList{"b.tillwick"});

  // Adding the same file name again replaces its entry. The new text has another length, so a
  // stale size or a partly overwritten entry would show in the content check.
  WriteAll(b, "second, longer copy of b");
  ZipAddFile(archive, b);
  EXPECT_EQ(ZipEntryNames(archive), QStringList{"b.tillwick"});
  EXPECT_EQ(EntryData(archive, "b.tillwick"), "second, longer copy of b");

  // A second book joins the archive and the first entry stays. The listing afterwards also shows
  // that no temporary file remains next to the books.
  ZipAddFile(archive, c);
  QStringList names = ZipEntryNames(archive);
  names.sort();
  EXPECT_EQ(names, (QStringList{"b.tillwick", "c.tillwick"}));
  EXPECT_EQ(Listing(folder.File("a")),
            (QStringList{"b.tillwick", "b.tillwick.before_startup.zip", "c.tillwick"}));

  const QString restore = folder.File("restore");
  QDir().mkpath(restore);
  int asked = 0;
  const TExtractResult r =
      ZipExtractAll(archive, restore, [&](const QString&) { return ++asked, true; });
  EXPECT_EQ(asked, 2);  // new files are asked about too
  EXPECT_EQ(r.written.size(), 2);
  EXPECT_TRUE(r.declined.isEmpty());
  EXPECT_EQ(ReadAll(restore + "/b.tillwick"), "second, longer copy of b");
  EXPECT_EQ(ReadAll(restore + "/c.tillwick"), "the other book c");
  EXPECT_EQ(Listing(restore), (QStringList{"b.tillwick", "c.tillwick"}));
}

// An entry is left alone only when the file is unchanged; a change within
// zip's two-second time resolution at the same size must still be archived.
TEST(ZipBackup, FreshensEveryChangedFile) {
  // Zip's classic time field keeps even seconds, so t and t + 1 are stored alike: "BBBB" at t + 1
  // has the same size and the same stamp as the archived "AAAA". Only a look at the content tells
  // them apart. An odd t would put t + 1 into the next step and the case would test nothing.
  const time_t t = 1700000000;  // an even second
  struct TCase {
    const char* what;
    QByteArray content;
    time_t mtime;
    QByteArray archived;
  } cases[] = {
      {"unchanged", "AAAA", t, "AAAA"},
      {"same size, same time, new content", "BBBB", t, "BBBB"},
      {"same size, within zip's two seconds", "BBBB", t + 1, "BBBB"},
      {"same size, newer time", "BBBB", t + 2, "BBBB"},
      {"other size, same time", "BBBBB", t, "BBBBB"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    const QString file = folder.File("b.tillwick");
    const QString archive = folder.File("backup.zip");
    WriteAll(file, "AAAA");
    SetModified(file, t);
    ZipAddFile(archive, file);
    // The whole archive's bytes, so the unchanged case can show that the second add did not
    // rewrite it, not even with equal content.
    const QByteArray before = ReadAll(archive);
    WriteAll(file, c.content);
    // WriteAll sets the modification time to now, so it has to be set again after each write;
    // otherwise every case would simply be "newer".
    SetModified(file, c.mtime);

    ZipAddFile(archive, file);

    EXPECT_EQ(EntryData(archive, "b.tillwick"), c.archived);
    if (c.content == "AAAA") {
      EXPECT_EQ(ReadAll(archive), before);  // not rewritten
    }
    EXPECT_EQ(Listing(folder.Path()), (QStringList{"b.tillwick", "backup.zip"}));
  }
}

// An archive reached through a link (the backup kept in a synced folder, say)
// stays a link: the file it leads to gets the new entry, whatever the kind of
// link, and is made there when it does not exist yet.
TEST(ZipBackup, AnArchiveThroughALinkKeepsTheLinkAndUpdatesItsTarget) {
  struct TCase {
    const char* what;
    bool archiveExists;
    // "@/" marks an absolute path inside the temporary folder, whose name is not known in advance.
    // Other texts go into the link unchanged and are resolved from the folder the link is in.
    QStringList chain;  // link texts, from the archive's name onwards
  } cases[] = {
      {"absolute link", true, {"@/synced/backup.zip"}},
      {"relative link", true, {"../synced/backup.zip"}},
      {"link to a link", true, {"@/links/middle.zip", "../synced/backup.zip"}},
      {"link to an archive not made yet", false, {"../synced/backup.zip"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    for (const char* sub : {"books", "synced", "links"}) QDir().mkpath(folder.File(sub));
    const QString book = folder.File("books/b.tillwick");
    const QString other = folder.File("books/c.tillwick");
    const QString target = folder.File("synced/backup.zip");
    WriteAll(book, "book b");
    WriteAll(other, "book c");
    if (c.archiveExists) ZipAddFile(target, other);
    // The archive's name in the books folder, then each further link in "links".
    const QString shown = folder.File("books/b.tillwick.zip");
    // `at` is the path where the next link is made. For "link to a link", books/b.tillwick.zip
    // gets the absolute path of links/middle.zip, `at` moves there, and middle.zip gets
    // "../synced/backup.zip", which is resolved from "links" and leads to the target.
    QString at = shown;
    for (const QString& text : c.chain) {
      QString dest = text;
      if (dest.startsWith('@')) dest = folder.File(dest.mid(2));
      ASSERT_EQ(::symlink(QFile::encodeName(dest).constData(), QFile::encodeName(at).constData()),
                0);
      // Relative texts stand last in their chains, so `at` needs no update after one.
      if (text.startsWith('@')) at = dest;
    }

    ZipAddFile(shown, book);

    EXPECT_TRUE(QFileInfo(shown).isSymLink());
    // Canonical paths are compared because the temporary folder may itself lie behind a link. Both
    // are empty when nothing exists at the end, so the entry check below is what proves that the
    // target was made.
    EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(EntryData(target, "b.tillwick"), "book b");
    if (c.archiveExists) {
      EXPECT_EQ(EntryData(target, "c.tillwick"), "book c");
    }
    // The books folder gains no temporary file, and the archive's name there is still the link.
    // The same goes for the synced folder below.
    EXPECT_EQ(Listing(folder.File("books")),
              (QStringList{"b.tillwick", "b.tillwick.zip", "c.tillwick"}));
    EXPECT_EQ(Listing(folder.File("synced")), QStringList{"backup.zip"});
  }
}

TEST(ZipBackup, AFailedWriteThrowsAndLeavesTheArchive) {
  TTempFolder folder;
  const QString small = folder.File("small.tillwick");
  const QString big = folder.File("big.tillwick");
  WriteAll(small, "small book");
  // Random bytes hardly compress, so the 2 MiB stay far above the 256 KiB limit after deflating;
  // zeros would shrink to a few KiB and the write would succeed. The fixed seed gives the same
  // bytes on every run.
  QByteArray noise(2 * 1024 * 1024, '\0');
  QRandomGenerator gen(7);
  // fillRange counts 32-bit words, not bytes, hence the division by 4.
  gen.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
  WriteAll(big, noise);

  // No folder to write in: the archive's "folder" is a regular file.
  WriteAll(folder.File("file.txt"), "x");
  EXPECT_THROW(ZipAddFile(folder.File("file.txt/arch.zip"), small), std::runtime_error);

  struct TCase {
    const char* what;
    std::function<void(const QString& archive)> make;
    // add() repeats the archive's name, so it has to agree with the entry of names[] at the same
    // index, which make() is given.
    std::function<void()> add;
  } cases[] = {
      {"damaged archive",
       [](const QString& a) { WriteAll(a, "PK\x03\x04 this is no zip archive"); },
       [&] { ZipAddFile(folder.File("damaged.zip"), small); }},
      {"disk full while writing", [&](const QString& a) { ZipAddFile(a, small); },
       [&] {
         // The file-size limit stands in for a full disk: writes past it fail.
         struct rlimit old {};
         getrlimit(RLIMIT_FSIZE, &old);
         struct rlimit low = old;
         // The soft limit alone is lowered. The hard limit stays, so the old value can be put back
         // without special rights.
         low.rlim_cur = 256 * 1024;
         // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets
         // the write fail with EFBIG, which the code under test can report.
         auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
         setrlimit(RLIMIT_FSIZE, &low);
         try {
           ZipAddFile(folder.File("full.zip"), big);
         } catch (...) {
           // Restored before the exception leaves, because the limit applies to the whole process
           // and would make later writes in other tests fail. The signal handler goes back after
           // the limit, so no write meets the low limit with the default handler.
           setrlimit(RLIMIT_FSIZE, &old);
           std::signal(SIGXFSZ, oldHandler);
           throw;
         }
         setrlimit(RLIMIT_FSIZE, &old);
         std::signal(SIGXFSZ, oldHandler);
       }},
  };
  const QString names[] = {folder.File("damaged.zip"), folder.File("full.zip")};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    cases[i].make(names[i]);
    const QByteArray before = ReadAll(names[i]);
    const QStringList listing = Listing(folder.Path());
    try {
      cases[i].add();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      // A crude check that the exception carries a real explanation and not an empty or one-word
      // text.
      EXPECT_GT(std::strlen(e.what()), 10u) << e.what();
    }
    EXPECT_EQ(ReadAll(names[i]), before);
    EXPECT_EQ(Listing(folder.Path()), listing);  // no temporary file left behind
  }
}

// ================================================================ zip: restore

// Every file is asked about, one that does not exist yet as well.
TEST(ZipRestore, AsksBeforeWritingEachFileWithTheFullPath) {
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer ? "overwrite" : "keep");
    TTempFolder folder;
    const QString archive = folder.File("backup.zip");
    MakeZip(archive, {{"b.tillwick", "archived b"},
                      {"new.tillwick", "archived new"},
                      {"docs/", ""},
                      {"docs/readme.txt", "inside a folder"}});
    const QString target = folder.File("b.tillwick");
    WriteAll(target, "current b");
    QStringList asked;

    const TExtractResult r = ZipExtractAll(archive, folder.Path(), [&](const QString& p) {
      asked << p;
      return answer;
    });

    // Questions come in the archive's order and with full paths. The folder entry "docs/" is not
    // asked about.
    const QStringList all{target, folder.File("new.tillwick"), folder.File("docs/readme.txt")};
    EXPECT_EQ(asked, all);
    EXPECT_EQ(ReadAll(target), answer ? QByteArray("archived b") : QByteArray("current b"));
    EXPECT_EQ(r.declined, answer ? QStringList{} : all);
    EXPECT_EQ(r.written, answer ? all : QStringList{});
    EXPECT_EQ(QFile::exists(folder.File("new.tillwick")), answer);
    EXPECT_EQ(QFile::exists(folder.File("docs/readme.txt")), answer);
    if (answer) {
      EXPECT_EQ(ReadAll(folder.File("new.tillwick")), "archived new");
    }
    // The folder "docs" is made even when every file in it is declined; declining covers the files
    // alone.
    const QStringList listing =
        answer ? QStringList{"b.tillwick", "backup.zip", "docs", "new.tillwick"}
               : QStringList{"b.tillwick", "backup.zip", "docs"};
    EXPECT_EQ(Listing(folder.Path()), listing);
  }
}

TEST(ZipRestore, HostileNamesRefuseTheWholeArchive) {
  // These are a climb out of the folder, an absolute path, a climb hidden behind a subfolder,
  // backslashes as separators, a path through a link and a drive letter. "link/evil" looks
  // harmless as text, so it can be refused only by looking at the disk, where target/link leads to
  // "outside".
  const QByteArray hostile[] = {"../evil",         "/abs/evil", "sub/../../evil",
                                "a\\..\\..\\evil", "link/evil", "C:/evil"};
  for (const QByteArray& name : hostile) {
    SCOPED_TRACE(name.toStdString());
    TTempFolder folder;
    const QString target = folder.File("target");
    const QString outside = folder.File("outside");
    QDir().mkpath(target);
    QDir().mkpath(outside);
    QFile::link(outside, target + "/link");
    const QString archive = folder.File("hostile.zip");
    // The good entry comes first on purpose: an extraction that checked names one at a time would
    // already have asked about it or written it before reaching the bad one.
    MakeZip(archive, {{"good.tillwick", "harmless"}, {name, "evil"}});
    const QStringList parent = Listing(folder.Path());
    int asked = 0;

    EXPECT_THROW(ZipExtractAll(archive, target, [&](const QString&) { return ++asked, true; }),
                 std::runtime_error);

    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Listing(target), QStringList{"link"});
    EXPECT_TRUE(Listing(outside).isEmpty());
    EXPECT_EQ(Listing(folder.Path()), parent);
    // The absolute name would land outside the temporary folder, where the listings above do not
    // look.
    EXPECT_FALSE(QFileInfo::exists("/abs/evil"));
  }
}

TEST(ZipRestore, DamagedArchiveChangesNoFile) {
  TTempFolder folder;
  const QString good = folder.File("good.zip");
  const QByteArray first(6000, 'P'), second(6000, 'Q');
  // Stored entries keep their bytes readable in the archive, which lets the test find the second
  // entry's data by searching for 'Q'. Deflated data would have no such run.
  MakeZip(good, {{"a.tillwick", first}, {"b.tillwick", second}}, /*stored=*/true);
  const QByteArray bytes = ReadAll(good);
  QByteArray flipped = bytes;
  // The search finds the start of the 6000 'Q' bytes, and 3000 further on is their middle. One
  // changed byte leaves sizes and entry list intact, so nothing but the entry's checksum gives the
  // damage away.
  flipped[flipped.indexOf(QByteArray(64, 'Q')) + 3000] = 'R';  // the second entry's data
  const struct {
    const char* what;
    QByteArray archive;
    // A zip keeps its directory at the end, so the half that is left has none and the names cannot
    // be listed either. In the flipped archive the list is sound and the failure comes later, when
    // the data is unpacked.
    bool directoryLost;  // the entry list itself is unreadable
  } cases[] = {{"cut in half", bytes.left(bytes.size() / 2), true},
               {"bad data in the second entry", flipped, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString target = folder.File("target");
    QDir().mkpath(target);
    WriteAll(target + "/a.tillwick", "current a");
    WriteAll(target + "/b.tillwick", "current b");
    const QString archive = folder.File("damaged.zip");
    WriteAll(archive, c.archive);

    EXPECT_THROW(ZipExtractAll(archive, target, [](const QString&) { return true; }),
                 std::runtime_error);

    // The first entry is sound in the flipped archive, yet its file must keep the current content:
    // replacing files one after the other while unpacking would fail here.
    EXPECT_EQ(ReadAll(target + "/a.tillwick"), "current a");
    EXPECT_EQ(ReadAll(target + "/b.tillwick"), "current b");
    EXPECT_EQ(Listing(target), (QStringList{"a.tillwick", "b.tillwick"}));
    if (c.directoryLost) {
      EXPECT_THROW(ZipEntryNames(archive), std::runtime_error);
    }
  }
}

// A link in the restore folder stands for the file it leads to: that file is
// asked about and replaced, and the link stays a link.
TEST(ZipRestore, ALinkTargetIsRestoredAndTheLinkKept) {
  TTempFolder folder;
  const QString real = folder.File("synced");
  const QString target = folder.File("target");
  QDir().mkpath(real);
  QDir().mkpath(target);
  WriteAll(real + "/b.tillwick", "current b");
  ASSERT_TRUE(QFile::link(real + "/b.tillwick", target + "/b.tillwick"));
  const QString archive = folder.File("backup.zip");
  MakeZip(archive, {{"b.tillwick", "archived b"}});
  QStringList asked;

  const TExtractResult r = ZipExtractAll(archive, target, [&](const QString& p) {
    asked << p;
    return true;
  });

  // The question shows the real file, as that is what gets replaced, while `written` reports the
  // path inside the restore folder.
  EXPECT_EQ(asked, QStringList{real + "/b.tillwick"});
  EXPECT_EQ(r.written, QStringList{target + "/b.tillwick"});
  EXPECT_TRUE(QFileInfo(target + "/b.tillwick").isSymLink());
  EXPECT_EQ(ReadAll(real + "/b.tillwick"), "archived b");
  EXPECT_EQ(Listing(target), QStringList{"b.tillwick"});
  EXPECT_EQ(Listing(real), QStringList{"b.tillwick"});

  // A link that leads to no file refuses the archive; nothing is created.
  ASSERT_TRUE(QFile::remove(real + "/b.tillwick"));
  EXPECT_THROW(ZipExtractAll(archive, target, [](const QString&) { return true; }),
               std::runtime_error);
  EXPECT_TRUE(Listing(real).isEmpty());
  EXPECT_TRUE(QFileInfo(target + "/b.tillwick").isSymLink());
}

// A target another program holds is neither asked about nor written; the
// other entries are restored.
TEST(ZipRestore, HeldTargetsAreSkippedUnasked) {
  TTempFolder folder;
  const QString sourceBook = folder.File("source.tillwick");
  CreateDatabaseFromSchema(sourceBook);
  const QByteArray archived = ReadAll(sourceBook);
  struct TCase {
    const char* what;
    // shared_ptr<void> lets the cases return different kinds of holder, since it remembers how to
    // destroy the real object. The lock lasts as long as the returned pointer.
    std::function<std::shared_ptr<void>(const QString& path)> hold;
  };
  const TCase cases[] = {
      {"a second SQLite connection in this process",
       [](const QString& p) -> std::shared_ptr<void> {
         auto db = std::shared_ptr<SQLite::Database>(OpenRawDatabase(p, true).release());
         // In this mode SQLite keeps its lock after COMMIT, so an empty transaction is enough to
         // take it and the connection then sits idle, as an open book does. In the normal mode the
         // COMMIT would release the lock again.
         db->exec("PRAGMA locking_mode=EXCLUSIVE");
         db->exec("BEGIN EXCLUSIVE");
         db->exec("COMMIT");
         return db;
       }},
      {"another program's SQLite connection",
       [](const QString& p) -> std::shared_ptr<void> {
         auto h = std::make_shared<THolder>(kHoldSqlite, p);
         EXPECT_TRUE(h->Holding());
         return h;
       }},
      {"another program's file lock",
       [](const QString& p) -> std::shared_ptr<void> {
         auto h = std::make_shared<THolder>(kHoldFlock, p);
         EXPECT_TRUE(h->Holding());
         return h;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder target;
    const QString held = target.File("b.tillwick");
    CreateDatabaseFromSchema(held);
    {
      // One extra payee makes the held book differ from the archived one, so an unwanted overwrite
      // would show. The inner block closes the connection, which leaves the hold below as the only
      // one on the file.
      auto db = OpenRawDatabase(held, true);
      db->exec(
          "INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES ('mine', 'Expense', 0, ' "
          "')");
    }
    // Read before the hold starts. For the connection in this process, reading the file afterwards
    // would drop the very lock the case depends on.
    const QByteArray current = ReadAll(held);
    WriteAll(target.File("free.tillwick"), "current free");
    const QString archive = folder.File("backup.zip");
    QFile::remove(archive);
    MakeZip(archive, {{"b.tillwick", archived}, {"free.tillwick", "archived free"}});
    QStringList asked;
    {
      // The hold covers the extraction and ends with this block, before the held file is read back
      // for comparison.
      auto holder = c.hold(held);

      const TExtractResult r = ZipExtractAll(archive, target.Path(), [&](const QString& p) {
        asked << p;
        return true;
      });

      // A skipped file is reported in `held`, apart from the declined ones, and the rest of the
      // archive is still restored.
      EXPECT_EQ(r.held, QStringList{held});
      EXPECT_EQ(r.written, QStringList{target.File("free.tillwick")});
    }
    EXPECT_EQ(asked, QStringList{target.File("free.tillwick")});
    EXPECT_EQ(ReadAll(held), current);
    EXPECT_EQ(ReadAll(target.File("free.tillwick")), "archived free");
    EXPECT_EQ(Listing(target.Path()), (QStringList{"b.tillwick", "free.tillwick"}));
  }
}

// ================================================================ damaged books, bombs, kills,
// full disks

namespace {

// Tillwick's work files left in `folder`: hidden ".NAME.tw-*" files and a
// compaction's "NAMEx".
QStringList WorkFilesIn(const QString& folder) {
  QStringList out;
  for (const QString& name : Listing(folder))
    if (name.contains(QLatin1String(".tw-")) || name.endsWith(QLatin1String(".tillwickx")))
      out << name;
  return out;
}

}  // namespace

// Each damaged book is refused by the open, the compaction and a restore,
// with what is wrong, and nothing is written over any file.
TEST_F(BackupBook, DamagedBooksAreRefusedByOpenCompactionAndRestore) {
  dm->CloseConnection();
  FillBook(bookPath, 2000);
  const QByteArray good = ReadAll(bookPath);
  for (const TDamagedBook& c : DamagedBooks(good)) {
    SCOPED_TRACE(c.what);
    TTempFolder place;
    const QString bad = place.File("book.tillwick");
    WriteAll(bad, c.bytes);

    TOpenFailure why;
    // Clears earlier messages so that the text at index 0 below is the one from this open.
    prompt->Clear();
    EXPECT_FALSE(OpenDataFile(bad, &why));
    EXPECT_EQ(why.fault, c.fault);
    EXPECT_TRUE(
        why.message.contains(c.fault == TDataFileFault::Damaged ? "damaged" : "not a Tillwick"))
        << why.message.toStdString();
    // The reason returned to the caller and the one shown to the user must be the same text.
    EXPECT_EQ(prompt->BarTexts(0), QStringList{why.message});

    const TCompactResult compacted = CompactDataFileChecked(bad, true);
    EXPECT_FALSE(compacted.ok);
    EXPECT_EQ(compacted.fault, c.fault) << compacted.reason.toStdString();
    EXPECT_EQ(ReadAll(bad), c.bytes);
    EXPECT_EQ(Listing(place.Path()), QStringList{"book.tillwick"});

    // Restored over a good book, and as a new file: refused before either is written.
    TTempFolder target;
    WriteAll(target.File("book.tillwick"), good);
    const QString archive = place.File("bad.zip");
    // The bad book is archived under an existing and under a new name, as a check made just before
    // overwriting would miss the second.
    MakeZip(archive, {{"book.tillwick", c.bytes}, {"new.tillwick", c.bytes}});
    try {
      // With the last argument true the unpacked books are checked as databases. Tests that leave
      // it out restore plain text under book names without complaint.
      ZipExtractAll(
          archive, target.Path(), [](const QString&) { return true; }, true);
      ADD_FAILURE() << "restored";
    } catch (const EDataFileError& e) {
      EXPECT_EQ(e.Fault(), c.fault);
      // The message names the first bad entry, so the user can tell which book in the archive is
      // broken.
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"book.tillwick\"")) << e.what();
    }
    EXPECT_EQ(ReadAll(target.File("book.tillwick")), good);
    EXPECT_EQ(Listing(target.Path()), QStringList{"book.tillwick"});
  }
  // The good book passes every check, and a restore of it is written.
  TTempFolder target;
  // Without this part the test would also pass if everything were refused. The same three
  // operations have to accept the undamaged book.
  MakeZip(target.File("good.zip"), {{"book.tillwick", good}});
  EXPECT_EQ(ZipExtractAll(
                target.File("good.zip"), target.Path(), [](const QString&) { return true; }, true)
                .written,
            QStringList{target.File("book.tillwick")});
  EXPECT_TRUE(CompactDataFileChecked(bookPath, true).ok);
  EXPECT_TRUE(OpenDataFile(bookPath));
}

// An entry that would unpack to far more than it holds is refused before any
// question or write.
TEST(ZipRestore, AZipBombIsRefusedBeforeAnythingIsWritten) {
  TTempFolder folder;
  const QString archive = folder.File("bomb.zip");
  // Zeros deflate at about 1000 to 1, so 24 MiB take up some tens of KiB. Both entries have that
  // extreme ratio; the small one differs merely in unpacking to half a MiB.
  MakeZip(archive, {{"small.tillwick", QByteArray(512 * 1024, '\0')},  // under the floor
                    {"bomb.tillwick", QByteArray(24 * 1024 * 1024, '\0')}});
  ASSERT_LT(QFileInfo(archive).size(), 200 * 1024);
  TTempFolder target;
  int asked = 0;
  try {
    ZipExtractAll(archive, target.Path(), [&](const QString&) { return ++asked, true; });
    ADD_FAILURE() << "extracted";
  } catch (const std::runtime_error& e) {
    // The message has to name the second entry, which shows that the small one was not what caused
    // the refusal.
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"bomb.tillwick\"")) << e.what();
  }
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(Listing(target.Path()).isEmpty());

  // The small entry alone is restored, so the ratio by itself is no ground for refusal while the
  // unpacked size is low.
  MakeZip(archive, {{"small.tillwick", QByteArray(512 * 1024, '\0')}});
  EXPECT_EQ(
      ZipExtractAll(archive, target.Path(), [&](const QString&) { return true; }).written.size(),
      1);
}

// A child process is killed at random moments of a backup, a restore and an
// upgrade; a normal open afterwards finds the book complete and removes every
// work file left behind.
TEST_F(BackupBook, AKillAtAnyMomentLeavesACompleteBookAndNoWorkFile) {
  dm->CloseConnection();
  const int rows = 10000;
  FillBook(bookPath, rows);
  const QByteArray book = ReadAll(bookPath);
  // A version-1 book of the same rows, for the upgrade.
  QByteArray v1Book;
  {
    TTempFolder t;
    const QString v1 = t.File("v1.tillwick");
    QFile schema(QStringLiteral(TW_SCHEMA_V1_PATH));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    {
      // The inner block closes this connection before FillBook works on the file and before its
      // bytes are read.
      SQLite::Database db(v1.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      RegisterCollations(db);
      db.exec(schema.readAll().toStdString());
      db.exec("PRAGMA user_version=1");
      db.exec(
          "INSERT INTO tbAccount (AccountDescription, RecordDescription, CurrencyID) VALUES "
          "('Cash', 'Cash', 1)");
    }
    FillBook(v1, rows);
    v1Book = ReadAll(v1);
  }
  // The restore's archive holds the book with one row fewer.
  QByteArray fewer;
  {
    TTempFolder t;
    WriteAll(t.File("book.tillwick"), book);
    auto db = OpenRawDatabase(t.File("book.tillwick"), true);
    db->exec("DELETE FROM tbTransactions WHERE TransactionId = 1");
    // Closes the database first, so the delete is completely in the file when its bytes are read.
    db.reset();
    fewer = ReadAll(t.File("book.tillwick"));
  }

  struct TOp {
    const char* what;
    QByteArray start;                         // the book before the work
    std::function<void(const QString&)> run;  // in the child, on the book's path
    // A restore may end either way: 10000 rows when killed before the book was replaced, 9999
    // after. Backup and upgrade keep every row, so for them one count is right. Any other number
    // would mean a mixture of old and new.
    QList<int> counts;                        // rows the book may hold afterwards
  };
  const TOp ops[] = {
      {"backup",
       book,
       [](const QString& p) {
         CompactDataFileChecked(p, true);
         ZipAddFile(p + ".before_close.zip", p);
       },
       {rows}},
      {"restore",
       book,
       [](const QString& p) {
         ZipExtractAll(
             QFileInfo(p).absolutePath() + "/archive.zip", QFileInfo(p).absolutePath(),
             [](const QString&) { return true; }, true);
       },
       {rows, rows - 1}},
      {"upgrade", v1Book, [](const QString& p) { UpgradeDataFile(p); }, {rows}},
  };
  for (const TOp& op : ops) {
    SCOPED_TRACE(op.what);
    // Builds the same starting state for every run, the timed one included, so that the measured
    // length fits the runs that are killed.
    auto prepare = [&](TTempFolder& place) {
      const QString path = place.File("book.tillwick");
      WriteAll(path, op.start);
      MakeZip(place.File("archive.zip"), {{"book.tillwick", fewer}});
      // An older archive, so that the backup rewrites one.
      ASSERT_TRUE(QFile::copy(place.File("archive.zip"), path + ".before_close.zip"));
    };
    auto runInChild = [&](const QString& path, qint64 killAfterUs) {
      // The work runs in a forked child so that SIGKILL can stop it at any instruction, with no
      // destructor or cleanup code getting a chance to run, while the test itself goes on.
      const pid_t child = fork();
      if (child == 0) {
        try {
          op.run(path);
        } catch (...) {
          // The child must not return into the test: it would run the remaining checks a second
          // time and its destructors would delete the parent's temporary folders. _exit skips
          // destructors and exit handlers; code 3 marks an exception.
          _exit(3);
        }
        _exit(0);
      }
      if (killAfterUs >= 0) {
        usleep(static_cast<useconds_t>(killAfterUs));
        // The child may already have finished. Until waitpid collects it, its process id is not
        // given to another process, so the signal cannot hit a stranger.
        kill(child, SIGKILL);
      }
      int status = 0;
      waitpid(child, &status, 0);
      return status;
    };
    // How long the work takes when left alone.
    qint64 lengthUs = 0;
    {
      TTempFolder place;
      prepare(place);
      QElapsedTimer clock;
      clock.start();
      const int status = runInChild(place.File("book.tillwick"), -1);
      lengthUs = clock.nsecsElapsed() / 1000;
      // The undisturbed run must succeed; otherwise the killed runs would be testing work that
      // fails anyway, and the measured time would mean nothing.
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(seed);
      TTempFolder place;
      prepare(place);
      const QString path = place.File("book.tillwick");
      // Picks a moment from 0 up to just below the measured length. The seeds fix the fraction,
      // while the actual moment scales with the speed of the machine.
      runInChild(path, QRandomGenerator(seed).bounded(lengthUs));

      ASSERT_TRUE(OpenDataFile(path)) << prompt->Texts().join(", ").toStdString();
      EXPECT_TRUE(op.counts.contains(Count("tbTransactions")));
      EXPECT_EQ(DM().Db().execAndGet("PRAGMA integrity_check").getString(), "ok");
      // For the upgrade this holds even when the kill came before the book was replaced: the open
      // must then bring the version-1 book up to date itself.
      EXPECT_EQ(DM().Db().execAndGet("PRAGMA user_version").getInt(), kSchemaVersion);
      dm->CloseConnection();
      EXPECT_EQ(WorkFilesIn(place.Path()), QStringList{});
      // Whether the old archive or the new one survived, it has to be complete: readable and with
      // its single entry.
      for (const QString& archive : {path + ".before_close.zip", place.File("archive.zip")})
        EXPECT_EQ(ZipEntryNames(archive), QStringList{"book.tillwick"});
    }
  }
}

// Under a file-size limit (a full disk), every write fails with its reason
// and leaves the files as they were, with no work file behind.
TEST_F(BackupBook, AFullDiskFailsEachWriteWithItsReasonAndChangesNothing) {
  dm->CloseConnection();
  FillBook(bookPath, 2000);
  const QByteArray book = ReadAll(bookPath);
  const QString archive = folder.File("old.zip");
  MakeZip(archive, {{"book.tillwick", "an older copy"}});
  const QByteArray oldArchive = ReadAll(archive);
  TTempFolder target;
  WriteAll(target.File("book.tillwick"), "current");
  // Made before the limit applies, as the test's own files would otherwise fail to be written.
  MakeZip(folder.File("good.zip"), {{"book.tillwick", book}});
  const QStringList listing = Listing(folder.Path());
  {
    // The limit ends with this block. 16 KiB is small enough to stop the work file, the new
    // archive and the restored book alike.
    TFileSizeLimit limit(16 * 1024);
    const TCompactResult compacted = CompactDataFileChecked(bookPath, true);
    EXPECT_FALSE(compacted.ok);
    EXPECT_EQ(compacted.fault, TDataFileFault::DiskError) << compacted.reason.toStdString();
    try {
      ZipAddFile(archive, bookPath);
      ADD_FAILURE() << "archived";
    } catch (const std::runtime_error& e) {
      // A file-size limit reports EFBIG where a really full disk would give ENOSPC. The check is
      // that the system's own text reaches the message; strerror returns it in the locale's
      // encoding, hence fromLocal8Bit.
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLocal8Bit(strerror(EFBIG))))
          << e.what();
    }
    try {
      ZipExtractAll(
          folder.File("good.zip"), target.Path(), [](const QString&) { return true; }, true);
      ADD_FAILURE() << "restored";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLocal8Bit(strerror(EFBIG))))
          << e.what();
    }
  }
  EXPECT_EQ(ReadAll(bookPath), book);
  EXPECT_EQ(ReadAll(archive), oldArchive);
  EXPECT_EQ(ReadAll(target.File("book.tillwick")), "current");
  // Compared with the listing taken before the limit, so a half-written work file, hidden or not,
  // would show up here.
  EXPECT_EQ(Listing(folder.Path()), listing);
  EXPECT_EQ(Listing(target.Path()), QStringList{"book.tillwick"});
}

// Work files that a process still holds are kept (and logged); the others go.
TEST_F(BackupBook, OnlyUnheldWorkFilesAreRemoved) {
  dm->CloseConnection();
  const QString dir = QFileInfo(bookPath).absolutePath() + "/";
  // Covers the book's own work file, one of the archive beside it, one of those with a second
  // suffix added, and the compaction's "x" file.
  const QStringList left{".book.tillwick.tw-Ab12Cd", ".book.tillwick.before_close.zip.tw-x1y2z3",
                         ".book.tillwick.before_close.zip.tw-x1y2z3.QwErTy", "book.tillwickx"};
  // Names that come close but must survive: one without ".tillwick", one without the leading dot,
  // and one with an ending after the suffix.
  const QStringList users{".notes.tw-abc", "book.tillwick.tw-Ab12Cd", ".book.tw-Ab12Cd.txt"};
  for (const QString& n : left + users) WriteAll(dir + n, "left");
  // Both belong to another book in the same folder, so the removal is expected to look at the
  // whole folder and not just at bookPath's own files.
  const QString open = dir + ".other.tillwick.tw-OpEn12";
  const QString locked = dir + ".other.tillwick.tw-LoCk12";
  WriteAll(open, "in use");
  WriteAll(locked, "in use");
  QFile opened(open);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  THolder holder(kHoldFlock, locked);
  ASSERT_TRUE(holder.Holding());
  opened.close();
  // A descriptor held by another process (no lock) counts as well.
  QProcess reader;
  reader.start(
      "python3",
      {"-c", "import sys\nf=open(sys.argv[1])\nprint('held',flush=True)\nsys.stdin.read()\n",
       open});
  // The script prints after its open succeeded, so the descriptor exists before RemoveWorkFiles
  // looks for it.
  ASSERT_TRUE(reader.waitForReadyRead(10000));

  // The result lists the files that were kept, in name order: "LoCk12" before "OpEn12".
  EXPECT_EQ(RemoveWorkFiles(bookPath), (QStringList{locked, open}));

  reader.closeWriteChannel();
  reader.waitForFinished();
  for (const QString& n : left) EXPECT_FALSE(QFile::exists(dir + n)) << n.toStdString();
  for (const QString& n : users) EXPECT_TRUE(QFile::exists(dir + n)) << n.toStdString();
  EXPECT_TRUE(QFile::exists(locked));
  // The reader has ended, so this second call removes the file it had open. The flock holder lives
  // until the end of the test, which is why its file alone is still reported.
  EXPECT_EQ(RemoveWorkFiles(bookPath), QStringList{locked});
}
