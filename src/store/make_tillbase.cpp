// Build step: makes the template data file from the schema script.
#include "store/udatamodule.h"

#include <QFile>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tillbase OUTPUT\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString tmp = out + QStringLiteral(".tmp");
  // Clears what an interrupted run may have left; the schema is built under this name so that a
  // failure there spares the existing output.
  QFile::remove(tmp);
  try {
    CreateDatabaseFromSchema(tmp);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_tillbase: %s\n", e.what());
    QFile::remove(tmp);
    return 1;
  }
  // QFile::rename refuses to replace an existing file, so the old output must go first.
  QFile::remove(out);
  if (!QFile::rename(tmp, out)) {
    std::fprintf(stderr, "make_tillbase: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
