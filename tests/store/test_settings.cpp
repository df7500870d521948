#include "common/tempfolder.h"
#include "store/usettings.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(SettingsIni, ReadsAndWritesKeepingOtherLines) {
  TTempFolder folder;
  WriteAll(folder.File("settings.ini"),
           "; kept comment\n[Defaults]\nLast_Opened_DB = /a/b.tillwick\ndigits=3\n\n[WindowPosition]\nx=1\n");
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

TEST(IsNumber, Table) {
  for (const char* yes : {"0", "12", "-3.5", "+.5", "7.", "1e3", "1.5E-2"})
    EXPECT_TRUE(IsNumber(yes)) << yes;
  for (const char* no : {"", ".", "-", "1-2", "1,0", " 1", "1 ", "e3", "abc", "1e"})
    EXPECT_FALSE(IsNumber(no)) << no;
}
