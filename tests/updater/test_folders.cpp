// Where Marrowby reads and writes: its own folder when portable; installed, the
// installed version.txt, the user's marrowby.ini (or the installed default) and
// the user's cache folder for downloads.
#include "ufolders.h"
#include "umain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QString Slash(const QTemporaryDir& d, const char* rel = "") {
  return QDir::cleanPath(d.path() + QLatin1Char('/') + QLatin1String(rel)) + QLatin1Char('/');
}

}  // namespace

TEST(MarrowbyFolders, PortableAndInstalled) {
  QTemporaryDir prefix, home;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/cfg").toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());

  // Portable: its own writable folder holds version.txt.
  Write(prefix.path() + "/portable/version.txt", "[version]\nTillwick=1.0.0.1\n");
  marrowby::TFolders f = marrowby::DecideFolders(prefix.path() + "/portable");
  EXPECT_FALSE(f.installed);
  EXPECT_EQ(f.work, Slash(prefix, "portable"));
  EXPECT_EQ(f.iniFolder, f.work);
  EXPECT_EQ(f.versionFile, f.work + "version.txt");

  // Installed under libexec/tillwick or beside tillwick in bin.
  Write(prefix.path() + "/share/tillwick/version.txt", "[version]\nTillwick=1.0.0.1\n");
  Write(prefix.path() + "/share/tillwick/marrowby.ini",
        "[vendor]\nsite=https://installed.example/\n");
  for (const char* where : {"libexec/tillwick", "bin"}) {
    SCOPED_TRACE(where);
    QDir().mkpath(prefix.path() + "/" + where);
    f = marrowby::DecideFolders(prefix.path() + "/" + where);
    EXPECT_TRUE(f.installed);
    EXPECT_EQ(f.versionFile, Slash(prefix, "share/tillwick") + "version.txt");
    EXPECT_EQ(f.iniFolder, Slash(prefix, "share/tillwick"));
    EXPECT_EQ(f.work, Slash(home, "cache/Tillwick"));
    EXPECT_TRUE(QFileInfo(f.work).isDir());
  }
  {
    marrowby::TfrmMain w(f);
    EXPECT_EQ(w.VendorSite(), QStringLiteral("https://installed.example/"));
    EXPECT_EQ(w.Folder(), Slash(home, "cache/Tillwick"));
  }

  // With no site in either marrowby.ini, Tillwick's settings.ini in the user's
  // settings folder gives it.
  Write(prefix.path() + "/share/tillwick/marrowby.ini", "[vendor]\n");
  Write(home.path() + "/cfg/Tillwick/settings.ini", "[vendor]\nsite=https://shared.example/\n");
  f = marrowby::DecideFolders(prefix.path() + "/bin");
  EXPECT_EQ(f.settingsFolder, Slash(home, "cfg/Tillwick"));
  EXPECT_EQ(marrowby::TfrmMain(f).VendorSite(), QStringLiteral("https://shared.example/"));

  // The user's own marrowby.ini wins over the installed default.
  Write(home.path() + "/cfg/Tillwick/marrowby.ini", "[vendor]\nsite=http://127.0.0.1:9/\n");
  f = marrowby::DecideFolders(prefix.path() + "/libexec/tillwick");
  EXPECT_EQ(f.iniFolder, Slash(home, "cfg/Tillwick"));
  marrowby::TfrmMain w(f);
  EXPECT_EQ(w.VendorSite(), QStringLiteral("http://127.0.0.1:9/"));
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_CACHE_HOME");
}
