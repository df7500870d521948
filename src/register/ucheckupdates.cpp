#include "ucheckupdates.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

bool CheckForUpdatesLaunch(const QString& installFolder) {
  const QFileInfo program(QDir(installFolder).filePath(QStringLiteral("Marrowby")));
  if (!program.isFile() || !program.isExecutable()) return false;
  // Marrowby works in its own folder; it is given no arguments.
  return QProcess::startDetached(program.absoluteFilePath(), QStringList(), program.absolutePath());
}
