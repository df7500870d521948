/*
 * Decides which folders hold the program, its shared files, settings, data and updater, and
 * answers for them afterwards. DecideInstallPaths only looks at the disk and returns its decision;
 * UseInstallPaths stores it in g_paths, sets the installation folder and, for an installed layout,
 * makes the private folders. Until a decision is stored, the getters behave as in portable mode.
 */
#include "store/uinstallpaths.h"

#include "store/usettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace {

std::optional<TInstallPaths> g_paths;

QString Folder(const QString& path) {
  // Gives an absolute path with one slash at the end, so a file name can be appended directly:
  // "/opt/bin/../share/tillwick" becomes "/opt/share/tillwick/".
  QString f = QDir::cleanPath(QDir(path).absolutePath());
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

QString UserFolder(QStandardPaths::StandardLocation kind) {
  QString base = QStandardPaths::writableLocation(kind);
  // With an empty base the folder would land in the root as "/Tillwick".
  if (base.isEmpty()) base = QDir::homePath();
  return Folder(base + QStringLiteral("/Tillwick"));
}

bool MakeOwnerOnlyFolder(const QString& folder) {
  if (QFileInfo(folder).isDir()) return true;
  if (!QDir().mkpath(folder)) return false;
  // Finance data: nobody else reads it.
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

bool HoldsUpdater(const QString& folder) {
  const QFileInfo program(folder + QStringLiteral("Marrowby"));
  return program.isFile() && program.isExecutable();
}

}  // namespace

TInstallPaths DecideInstallPaths(const QString& programFolder) {
  TInstallPaths p;
  p.programFolder = Folder(programFolder);
  // Both conditions must hold: a data file in a folder the user cannot write to still means an
  // installed layout.
  const bool portable = QFileInfo(p.programFolder).isWritable() &&
                        QFileInfo::exists(p.programFolder + QStringLiteral("tillbase.data"));
  if (portable) {
    p.mode = TPathMode::Portable;
    p.shareFolder = p.configFolder = p.dataFolder = p.updaterFolder = p.programFolder;
    return p;
  }
  p.mode = TPathMode::Installed;
  p.shareFolder = Folder(p.programFolder + QStringLiteral("../share/tillwick"));
  p.configFolder = UserFolder(QStandardPaths::GenericConfigLocation);
  p.dataFolder = UserFolder(QStandardPaths::GenericDataLocation);
  // Beside the program, or in the package's private folder for programs (also
  // when missing: never a relative name that the working folder would resolve).
  const QString libexec = Folder(p.programFolder + QStringLiteral("../libexec/tillwick"));
  p.updaterFolder = HoldsUpdater(p.programFolder) ? p.programFolder : libexec;
  return p;
}

bool UseInstallPaths(const TInstallPaths& paths) {
  g_paths = paths;
  if (paths.mode == TPathMode::Portable) {
    SetInstallationFolder(paths.programFolder);
    return true;
  }
  SetInstallationFolder(paths.configFolder);
  const bool config = MakeOwnerOnlyFolder(paths.configFolder);
  // Called before the results are combined, so a failure with the first folder does not skip the
  // second.
  const bool data = MakeOwnerOnlyFolder(paths.dataFolder);
  return config && data;
}

TPathMode PathMode() { return g_paths ? g_paths->mode : TPathMode::Portable; }

namespace {
// The member pointer names the field to return, so the getters below share one rule for the
// portable case.
QString InstalledOr(QString TInstallPaths::*folder) {
  if (!g_paths || g_paths->mode == TPathMode::Portable) return InstallationFolder();
  return (*g_paths).*folder;
}
}  // namespace

QString TemplateFolder() { return InstalledOr(&TInstallPaths::shareFolder); }
QString ShareFolder() { return InstalledOr(&TInstallPaths::shareFolder); }
QString DataFolder() { return InstalledOr(&TInstallPaths::dataFolder); }
QString UpdaterFolder() { return InstalledOr(&TInstallPaths::updaterFolder); }
