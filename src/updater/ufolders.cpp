/*
 * Chooses the folders by checking which files exist at the moment of the call. Folder strings made
 * here end in '/', so file names can be appended directly.
 */
#include "ufolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace marrowby {

namespace {

QString Folder(const QString& path) {
  QString f = QDir::cleanPath(QDir(path).absolutePath());
  // The root folder already ends in '/' and must not get a second one.
  if (!f.endsWith(u'/')) f += u'/';
  return f;
}

QString UserFolder(QStandardPaths::StandardLocation kind) {
  QString base = QStandardPaths::writableLocation(kind);
  if (base.isEmpty()) base = QDir::homePath();
  return Folder(base + QStringLiteral("/Tillwick"));
}

const QString kVersion = QStringLiteral("version.txt");
const QString kIni = QStringLiteral("marrowby.ini");

}  // namespace

TFolders PortableFolders(const QString& folder) {
  TFolders f;
  f.work = f.iniFolder = f.settingsFolder = Folder(folder);
  f.versionFile = f.work + kVersion;
  return f;
}

TFolders DecideFolders(const QString& programFolder) {
  const QString own = Folder(programFolder);
  if (QFileInfo(own).isWritable() && QFileInfo::exists(own + kVersion)) return PortableFolders(own);

  TFolders f;
  f.installed = true;
  QString share = Folder(own + QStringLiteral("../share/tillwick"));
  // From /usr/bin/ the first guess gives /usr/share/tillwick/. From /usr/libexec/tillwick/ it
  // gives /usr/libexec/share/tillwick/, and only this second path reaches /usr/share/tillwick/.
  const QString fromLibexec = Folder(own + QStringLiteral("../../share/tillwick"));
  if (!QFileInfo::exists(share + kVersion) && QFileInfo::exists(fromLibexec + kVersion))
    share = fromLibexec;
  f.versionFile = share + kVersion;
  const QString config = UserFolder(QStandardPaths::GenericConfigLocation);
  f.iniFolder = QFileInfo::exists(config + kIni) ? config : share;
  f.settingsFolder = config;
  f.work = UserFolder(QStandardPaths::GenericCacheLocation);
  // Only a folder made just now is restricted to its owner; an existing one keeps its permissions.
  if (!QFileInfo(f.work).isDir() && QDir().mkpath(f.work))
    QFile::setPermissions(f.work,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return f;
}

}  // namespace marrowby
