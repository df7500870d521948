// Portable or installed: which folders Tillwick reads and writes, decided from
// the executable's folder and the user's XDG folders.
#include "common/tempfolder.h"
#include "store/uinstallpaths.h"
#include "store/usettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tests look at whether a file exists and can run, so one letter is content enough. Missing
// folders are made first, since writing a file does not make them.
void Touch(const QString& path, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  WriteAll(path, "x");
  if (executable) QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

class InstallPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the user's folders into the temporary home, so that the tests do not write to the
    // real ones.
    qputenv("XDG_CONFIG_HOME", home.File(QStringLiteral("cfg")).toUtf8());
    qputenv("XDG_DATA_HOME", home.File(QStringLiteral("data")).toUtf8());
  }
  void TearDown() override {
    // The chosen paths are shared by the whole process, so they go back to the test program's own
    // folder for later tests. This comes before the variables are unset, because
    // DecideInstallPaths must not see the real user's folders.
    UseInstallPaths(DecideInstallPaths(QStringLiteral(TW_BIN_DIR)));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
  }
  TTempFolder prefix;
  TTempFolder home;
};

}  // namespace

TEST_F(InstallPaths, AWritableFolderWithTheTemplateIsAPortableInstallation) {
  Touch(prefix.File(QStringLiteral("tillbase.data")));
  const TInstallPaths p = DecideInstallPaths(prefix.Path());
  EXPECT_EQ(p.mode, TPathMode::Portable);
  for (const QString& f :
       {p.programFolder, p.shareFolder, p.configFolder, p.dataFolder, p.updaterFolder})
    EXPECT_EQ(f, prefix.Path());
  ASSERT_TRUE(UseInstallPaths(p));
  EXPECT_EQ(InstallationFolder(), prefix.Path());
  EXPECT_EQ(DataFolder(), prefix.Path());
  EXPECT_EQ(TemplateFolder(), prefix.Path());
  // UseInstallPaths has run, yet portable mode makes no folder under the user's home.
  EXPECT_FALSE(QFileInfo::exists(home.File(QStringLiteral("cfg/Tillwick"))));
  // Tests move the installation folder; every folder follows it.
  SetInstallationFolder(home.Path());
  EXPECT_EQ(DataFolder(), home.Path());
  EXPECT_EQ(UpdaterFolder(), home.Path());
}

TEST_F(InstallPaths, AProgramFolderWithoutTheTemplateIsInstalled) {
  const QString bin = prefix.File(QStringLiteral("bin/"));
  Touch(bin + QStringLiteral("tillwick"), true);
  Touch(prefix.File(QStringLiteral("share/tillwick/tillbase.data")));
  // The rows build on one another, as the files stay in place: the first finds no updater and
  // still names the libexec folder, the second finds it there, and the third has both copies,
  // which shows the place that is preferred.
  struct TCase {
    const char* updater;  // where Marrowby lies, relative to the prefix
    QString found;
  } cases[] = {{nullptr, prefix.File(QStringLiteral("libexec/tillwick/"))},
               {"libexec/tillwick/Marrowby", prefix.File(QStringLiteral("libexec/tillwick/"))},
               {"bin/Marrowby", bin}};  // beside the program wins
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.updater ? c.updater : "none");
    if (c.updater) Touch(prefix.File(QString::fromLatin1(c.updater)), true);
    const TInstallPaths p = DecideInstallPaths(bin);
    EXPECT_EQ(p.mode, TPathMode::Installed);
    EXPECT_EQ(p.programFolder, bin);
    EXPECT_EQ(p.shareFolder, prefix.File(QStringLiteral("share/tillwick/")));
    EXPECT_EQ(p.configFolder, home.File(QStringLiteral("cfg/Tillwick/")));
    EXPECT_EQ(p.dataFolder, home.File(QStringLiteral("data/Tillwick/")));
    EXPECT_EQ(p.updaterFolder, c.found);
  }
  // A Marrowby that cannot run is not taken.
  QFile::setPermissions(bin + QStringLiteral("Marrowby"), QFileDevice::ReadOwner);
  EXPECT_EQ(DecideInstallPaths(bin).updaterFolder,
            prefix.File(QStringLiteral("libexec/tillwick/")));
}

TEST_F(InstallPaths, InstalledModeMakesPrivateUserFoldersAndKeepsSettingsThere) {
  const QString bin = prefix.File(QStringLiteral("bin/"));
  QDir().mkpath(bin);
  ASSERT_TRUE(UseInstallPaths(DecideInstallPaths(bin)));
  EXPECT_EQ(PathMode(), TPathMode::Installed);
  const QString cfg = home.File(QStringLiteral("cfg/Tillwick/"));
  const QString data = home.File(QStringLiteral("data/Tillwick/"));
  for (const QString& f : {cfg, data}) {
    SCOPED_TRACE(f.toStdString());
    ASSERT_TRUE(QFileInfo(f).isDir());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
    // The mask drops the file-type bits; 0700 leaves the folder to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // In installed mode this name stands for the user's configuration folder, not for bin, so the
  // ini file written through it below lands there.
  EXPECT_EQ(InstallationFolder(), cfg);
  EXPECT_EQ(DataFolder(), data);
  EXPECT_EQ(TemplateFolder(), prefix.File(QStringLiteral("share/tillwick/")));
  EXPECT_EQ(ShareFolder(), prefix.File(QStringLiteral("share/tillwick/")));
  ASSERT_TRUE(WriteIniValue(QStringLiteral("defaults"), QStringLiteral("digits"),
                            QStringLiteral("3"), InstallationFolder()));
  EXPECT_TRUE(QFileInfo::exists(cfg + QStringLiteral("settings.ini")));
  EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("settings.ini")));
}

TEST_F(InstallPaths, AReadOnlyFolderWithTheTemplateIsInstalled) {
  if (::geteuid() == 0) GTEST_SKIP() << "the super-user may write into any folder";
  Touch(prefix.File(QStringLiteral("bin/tillbase.data")));
  const QString bin = prefix.File(QStringLiteral("bin/"));
  // Read and execute permission stay, so the template can still be found in the folder; write
  // permission alone is missing, and that decides the mode.
  QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(DecideInstallPaths(bin).mode, TPathMode::Installed);
  // Without write permission on bin its entries could not be deleted along with the temporary
  // folder.
  QFile::setPermissions(bin,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
