#pragma once
#include "common/qtprint.h"
#include <QString>
#include <QTemporaryDir>

// A temporary folder removed with the object; Path() ends with "/".
class TTempFolder {
 public:
  TTempFolder();
  QString Path() const;
  QString File(const QString& name) const { return Path() + name; }

 private:
  QTemporaryDir m_dir;
};

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);
