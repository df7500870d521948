#include "common/asuser.h"
#include "common/filesizelimit.h"
#include "common/tempfolder.h"
#include "store/usettings.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <optional>
#include <gtest/gtest.h>

TEST(SettingsIni, ReadsAndWritesKeepingOtherLines) {
  TTempFolder folder;
  WriteAll(folder.File("settings.ini"),
           "; kept comment\n[Defaults]\nLast_Opened_DB = "
           "/a/b.tillwick\ndigits=3\n\n[WindowPosition]\nx=1\n");
  EXPECT_EQ(ReadIniValue("defaults", "last_opened_db", folder.Path()), "/a/b.tillwick");
  EXPECT_EQ(ReadIniValue("DEFAULTS", "DIGITS", folder.Path()), "3");
  EXPECT_EQ(ReadIniValue("defaults", "lastcheck", folder.Path()), "");
  EXPECT_EQ(ReadIniValue("nosuch", "digits", folder.Path()), "");

  EXPECT_TRUE(WriteIniValue("defaults", "digits", "2", folder.Path()));
  EXPECT_TRUE(WriteIniValue("defaults", "lastcheck", "12", folder.Path()));
  EXPECT_TRUE(WriteIniValue("vendor", "site", "https://example.org/a=b,c", folder.Path()));
  EXPECT_EQ(ReadIniValue("defaults", "digits", folder.Path()), "2");
  EXPECT_EQ(ReadIniValue("defaults", "lastcheck", folder.Path()), "12");
  EXPECT_EQ(ReadIniValue("vendor", "site", folder.Path()), "https://example.org/a=b,c");
  EXPECT_EQ(ReadIniValue("WindowPosition", "x", folder.Path()), "1");
  const QString text = QString::fromUtf8(ReadAll(folder.File("settings.ini")));
  EXPECT_TRUE(text.startsWith("; kept comment\n[Defaults]\n"));
  EXPECT_LT(text.indexOf("lastcheck=12"), text.indexOf("[WindowPosition]"));
}

TEST(SettingsIni, MissingFileAndUnwritableFolder) {
  TTempFolder folder;
  EXPECT_EQ(ReadIniValue("defaults", "digits", folder.Path()), "");
  EXPECT_TRUE(WriteIniValue("defaults", "digits", "2", folder.Path()));
  EXPECT_EQ(ReadIniValue("defaults", "digits", folder.Path()), "2");
  // A "folder" that is a file cannot hold settings.ini (true even for root).
  WriteAll(folder.File("plain"), "x");
  EXPECT_FALSE(WriteIniValue("defaults", "digits", "2", folder.File("plain")));
}

TEST(SettingsIni, VendorDefaults) {
  TTempFolder folder;
  SetInstallationFolder(folder.Path());
  EXPECT_EQ(VendorSite(), "https://tillwick.example/");
  EXPECT_EQ(SupportEmail(), "support@tillwick.example");
  WriteIniValue("vendor", "support_email", "help@example.org", folder.Path());
  EXPECT_EQ(SupportEmail(), "help@example.org");
}

TEST(DigitsFromSetting, WholeNumbersInRangeElseTwo) {
  const struct {
    const char* text;
    std::optional<int> digits;
  } cases[] = {
      {"1", 1},
      {"2", 2},
      {"3", 3},
      {"4", 4},
      {"+3", 3},
      {"0", 2},
      {"5", 2},
      {"-1", 2},
      {"1e300", 2},
      {"-1e300", 2},
      {"2.5", 2},
      {"3.0", 2},
      {"99999999999999999999", 2},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {" 3", std::nullopt},
      {"3x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DigitsFromSetting(c.text), c.digits) << c.text;
}

// An installation folder that takes no new files (the user may not create
// files there) with a settings.ini the user may write: the file is rewritten
// in place. Checked as a user bound by permission bits (see TPlainUser).
TEST(SettingsIni, RewrittenInPlaceWhenTheFolderTakesNoNewFiles) {
  TTempFolder folder;
  const QString ini = folder.File("settings.ini");
  const QByteArray before = "; kept comment\n[defaults]\ndigits=2\n";
  WriteAll(ini, before);
  struct TFolderBack {
    QString path;
    ~TFolderBack() { TPlainUser::MakeWritableFolder(path); }
  } back{folder.Path()};
  ASSERT_TRUE(TPlainUser::MakeWritableFile(ini));
  ASSERT_TRUE(TPlainUser::MakeReadOnlyFolder(folder.Path()));
  {
    TPlainUser user;
    if (!user.Ok()) GTEST_SKIP() << "running as root without the right to act as another user";
    // The folder really takes no new file for this user.
    EXPECT_FALSE(QFile(folder.File("probe")).open(QIODevice::WriteOnly));

    EXPECT_TRUE(WriteIniValue("defaults", "digits", "3", folder.Path()));
    EXPECT_TRUE(WriteIniValue("vendor", "site", "https://example.org/", folder.Path()));
  }
  EXPECT_EQ(ReadIniValue("defaults", "digits", folder.Path()), "3");
  EXPECT_EQ(ReadIniValue("vendor", "site", folder.Path()), "https://example.org/");
  EXPECT_TRUE(QString::fromUtf8(ReadAll(ini)).startsWith("; kept comment\n[defaults]\ndigits=3\n"));
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"settings.ini"});

  // When the file cannot be written either, the write fails and changes nothing.
  const QByteArray now = ReadAll(ini);
  ASSERT_TRUE(TPlainUser::MakeReadOnlyFile(ini));
  {
    TPlainUser user;
    ASSERT_TRUE(user.Ok());
    EXPECT_FALSE(WriteIniValue("defaults", "digits", "4", folder.Path()));
  }
  EXPECT_EQ(ReadAll(ini), now);
}

// A full disk (writes may not go past the old file's size) when settings.ini
// is written, at start or at exit: the write fails with its reason and the old
// file stays byte for byte, beside a folder that takes new files or rewritten
// in place in one that does not; for a file smaller than a write buffer too.
TEST(SettingsIni, AFullDiskLeavesTheOldFileAsItWas) {
  QByteArray large = "[defaults]\nlast_opened_db=/a/b.tillwick\n[WindowPosition]\n";
  for (int i = 0; large.size() < 100 * 1024; ++i)
    large += "Tillwick" + QByteArray::number(i) + "Left=10\n";
  const struct {
    const char* what;
    QByteArray old;
    bool readOnlyFolder;
  } cases[] = {
      {"small file", "[defaults]\nlast_opened_db=/a/b.tillwick\ndigits=2\n", false},
      {"large file", large, false},
      {"small file, folder takes no new files", "[defaults]\ndigits=2\n", true},
      {"large file, folder takes no new files", large, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    const QString ini = folder.File("settings.ini");
    WriteAll(ini, c.old);
    struct TFolderBack {
      QString path;
      ~TFolderBack() { TPlainUser::MakeWritableFolder(path); }
    } back{folder.Path()};
    if (c.readOnlyFolder) {
      ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), 0555), 0);
    }
    bool written = true;
    QString reason;
    {
      TFileSizeLimit full(static_cast<rlim_t>(c.old.size()));
      ASSERT_TRUE(full.Ok());
      written = WriteIniValue("defaults", "lastcheck", "12", folder.Path(), &reason);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(ReadAll(ini), c.old);
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"settings.ini"});
  }
}
