/*
 * Makes a uniquely named folder under the system's temporary path and moves whole files in and out
 * as bytes.
 */
#include "common/tempfolder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

TTempFolder::TTempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/tillwick-test-XXXXXX")) {
  if (!m_dir.isValid()) throw std::runtime_error("cannot make a temporary folder");
}

QString TTempFolder::Path() const { return m_dir.path() + QLatin1Char('/'); }

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened looks the same as an empty one; WriteAll throws instead.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}
