// The one file writer: a full disk (a real file-size limit), refusals with
// their reasons, in-place rewriting when the folder takes no new files, and a
// streaming writer that fails halfway. The old file must stay byte for byte.
#include "common/filesizelimit.h"
#include "common/tempfolder.h"
#include "store/uatomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Hidden and system entries are listed too, so a leftover temporary file shows up even under a dot
// name. A folder that does not exist gives an empty list.
QStringList Names(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

// Follows links, so a link yields the inode of its target; 0 stands for a failed stat.
ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Gives a folder made read-only back its write bit, also when a test fails.
struct TWritableAgain {
  QString folder;
  ~TWritableAgain() {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};

// Read and execute bits stay, so files inside can still be listed and opened; what goes is
// creating, renaming and removing entries.
bool MakeReadOnlyFolder(const QString& folder) {
  return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

using TFallback = TAtomicFile::TFallback;

}  // namespace

TEST(AtomicFile, AFullDiskLeavesTheOldFileByteForByte) {
  // Going over a file-size limit gives EFBIG, and the expected text is taken from strerror so that
  // it matches the platform's wording.
  const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
  const struct {
    const char* what;
    QByteArray old;  // empty: no file stood there
    qsizetype newSize;
    // Lies between the two sizes in each case: the old text fits and the new one does not. In
    // "small, in place", 100 old bytes are under 1024 and 2000 new ones over it, so the old text
    // can be put back while the limit still holds.
    rlim_t limit;
    bool inPlace;  // the folder takes no new files: rewritten in place
  } cases[] = {
      {"small, beside", "the old text", 2000, 1024, false},
      {"large, beside", "the old text", 200 * 1024, 64 * 1024, false},
      {"small, no old file", {}, 2000, 1024, false},
      {"small, in place", QByteArray(100, 'o'), 2000, 1024, true},
      {"large, in place", QByteArray(20000, 'o'), 200 * 1024, 64 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    const QString path = folder.File("file.txt");
    if (!c.old.isEmpty()) WriteAll(path, c.old);
    // Declared after the temporary folder and so destroyed before it: the write bit is back by the
    // time the folder's own destructor runs.
    TWritableAgain back{folder.Path()};
    if (c.inPlace) {
      ASSERT_TRUE(MakeReadOnlyFolder(folder.Path()));
    }
    // Lives outside the block below, so the limit object is gone before the result and the files
    // are checked.
    TWriteResult result;
    {
      TFileSizeLimit full(c.limit);
      ASSERT_TRUE(full.Ok());
      result = WriteFileAtomically(path, QByteArray(c.newSize, 'n'),
                                   c.inPlace ? TFallback::RewriteInPlace : TFallback::None);
    }
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error, tooLarge);
    if (c.old.isEmpty())
      EXPECT_FALSE(QFileInfo::exists(path));
    else
      EXPECT_EQ(ReadAll(path), c.old);
    // Also catches a temporary file left behind, which the content check alone would miss.
    EXPECT_EQ(Names(folder.Path()), c.old.isEmpty() ? QStringList() : QStringList{"file.txt"});
  }
}

TEST(AtomicFile, AStreamThatFailsHalfwayIsNeverRenamed) {
  TTempFolder folder;
  const QString path = folder.File("report.pdf");
  WriteAll(path, "old");
  {
    TAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    // Set after Open, so it is the writing that fails and not the opening.
    TFileSizeLimit full(1024);
    EXPECT_EQ(file.write(QByteArray(600, 'a')), 600);
    // 600 + 600 = 1200 is over 1024. Although 424 bytes would still fit, the call must report -1
    // and not a partial count.
    EXPECT_EQ(file.write(QByteArray(600, 'b')), -1);  // past the limit
    EXPECT_EQ(file.write(QByteArray(10, 'c')), -1);   // nothing after a failure
    EXPECT_FALSE(file.Commit());
    // The refused write and the failed Commit after it must not replace the first reason.
    EXPECT_EQ(file.Error(), QString::fromLocal8Bit(std::strerror(EFBIG)));
  }
  // Checked after the block, once the destructor has had its chance to remove the temporary file.
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(Names(folder.Path()), QStringList{"report.pdf"});
  // Given up without a commit: the same.
  {
    TAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    file.write("new");
    EXPECT_EQ(Names(folder.Path()).size(), 2);  // the temporary file beside it
  }
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(Names(folder.Path()), QStringList{"report.pdf"});
}

TEST(AtomicFile, RefusesWhatItMayNotReplaceAndSaysWhy) {
  TTempFolder folder;
  const QString readOnly = folder.File("readonly.txt");
  WriteAll(readOnly, "old");
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));
  const QString link = folder.File("link.txt");
  ASSERT_TRUE(QFile::link(readOnly, link));
  const QString locked = folder.File("locked");
  QDir().mkpath(locked);
  // Has to be written before the folder loses its write bit; afterwards no file could be created
  // there.
  WriteAll(locked + "/inside.txt", "old");
  TWritableAgain back{locked};
  ASSERT_TRUE(MakeReadOnlyFolder(locked));
  QDir().mkpath(folder.File("adir.txt"));
  const struct {
    const char* what;
    QString path;
    // RewriteInPlace helps just where a writable file already stands: it does not override a
    // read-only file, and for new.txt there is nothing to rewrite.
    TFallback fallback;
    QString reason;
  } cases[] = {
      {"read-only file", readOnly, TFallback::None, "The file is read-only."},
      {"read-only file, in place allowed", readOnly, TFallback::RewriteInPlace,
       "The file is read-only."},
      {"a link to a read-only file", link, TFallback::None, "The file is read-only."},
      {"read-only folder", locked + "/inside.txt", TFallback::None, "The folder is read-only."},
      {"read-only folder, new file, in place allowed", locked + "/new.txt",
       TFallback::RewriteInPlace, "The folder is read-only."},
      {"missing folder", folder.File("missing/x.txt"), TFallback::None,
       QString::fromLocal8Bit(std::strerror(ENOENT))},
      {"a file where the folder should be", readOnly + "/x.txt", TFallback::None,
       QString::fromLocal8Bit(std::strerror(ENOTDIR))},
      {"a folder where the file should be", folder.File("adir.txt"), TFallback::None,
       QString::fromLocal8Bit(std::strerror(EISDIR))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The parent of the path as given, with links not resolved; for link.txt that is the folder
    // holding the link.
    const QString where = QFileInfo(c.path).absolutePath();
    const QStringList before = Names(where);
    const TWriteResult result = WriteFileAtomically(c.path, "new", c.fallback);
    EXPECT_EQ(result.error, c.reason);
    EXPECT_EQ(Names(where), before);
  }
  EXPECT_EQ(ReadAll(readOnly), "old");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadAll(locked + "/inside.txt"), "old");
}

// Beside the target and renamed (a new inode), or, when the folder takes no
// new files and the caller allows it, the same file rewritten; a link is
// followed either way and stays a link.
TEST(AtomicFile, WritesBesideOrInPlaceThroughLinks) {
  {
    // A name as long as a folder entry may be still gets its temporary file.
    TTempFolder folder;
    // 255 one-byte characters are the usual limit for a name, so a temporary name made by adding
    // to the target's name would be too long.
    const QString longest = folder.File(QString(255, QLatin1Char('n')));
    WriteAll(longest, "old");
    EXPECT_TRUE(WriteFileAtomically(longest, "new").Ok());
    EXPECT_EQ(ReadAll(longest), "new");
    EXPECT_EQ(Names(folder.Path()).size(), 1);
  }
  const struct {
    const char* what;
    bool readOnlyFolder;
    // The old text has 28 bytes. Rewriting it in place with "y" needs a truncation too, or 27 old
    // bytes would trail behind.
    QByteArray text;
  } cases[] = {
      {"beside, longer", false, QByteArray(5000, 'x')},
      {"beside, shorter", false, "y"},
      {"in place, longer", true, QByteArray(5000, 'x')},
      {"in place, shorter", true, "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    QDir().mkpath(folder.File("real"));
    const QString target = folder.File("real/settings.ini");
    WriteAll(target, "the old text, of some length");
    // Owner read and write plus group read, a mode the new file has to take over when it replaces
    // the old one.
    ASSERT_TRUE(
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = folder.File("settings.ini");
    ASSERT_TRUE(QFile::link(target, link));
    const ino_t inode = Inode(target);
    TWritableAgain back{folder.File("real")};
    if (c.readOnlyFolder) {
      ASSERT_TRUE(MakeReadOnlyFolder(folder.File("real")));
    }

    // The fallback is allowed in all four cases, so the folder's write bit alone decides: a
    // writable folder must still get the rename.
    const TWriteResult result = WriteFileAtomically(link, c.text, TFallback::RewriteInPlace);
    EXPECT_TRUE(result.Ok()) << result.error.toStdString();
    EXPECT_EQ(ReadAll(target), c.text);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Same inode exactly when rewritten in place. A renamed file cannot share the old number,
    // because the old file still exists while the temporary one is created.
    EXPECT_EQ(Inode(target) == inode, c.readOnlyFolder);
    // The mask keeps Qt's owner, group and other bits and drops 0x0700, the bits for the current
    // user, which Qt reports besides those that were set. What remains must be 0x6040.
    EXPECT_EQ(QFile::permissions(target).toInt() & 0x7077,
              (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup).toInt());
    EXPECT_EQ(Names(folder.File("real")), QStringList{"settings.ini"});
  }
}
