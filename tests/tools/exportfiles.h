#pragma once
// Reading exported files back in tests: the spreadsheet file's records, and a
// real spreadsheet reader (Debian's python3-xlrd) run as a separate program.
#include "common/qtprint.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

struct TXlsCell {
  int row = -1;
  int column = -1;
  QByteArray text;
};

// The text cells of a spreadsheet file in file order. `ok` is false unless the
// file is exactly a beginning-of-file record, text cells and an end-of-file record.
inline std::vector<TXlsCell> ReadXlsCells(const QByteArray& file, bool* ok) {
  std::vector<TXlsCell> cells;
  *ok = false;
  const auto word = [&](qsizetype at) {
    return static_cast<int>(static_cast<unsigned char>(file[at])) |
           (static_cast<int>(static_cast<unsigned char>(file[at + 1])) << 8);
  };
  if (file.size() < 16 || file.left(12) != QByteArray::fromHex("090808000000100000000000"))
    return cells;
  qsizetype at = 12;
  while (at + 4 <= file.size()) {
    const int id = word(at), length = word(at + 2);
    if (id == 0x000A) {
      *ok = length == 0 && at + 4 == file.size();
      return cells;
    }
    if (id != 0x0204 || at + 4 + length > file.size() || length < 8) return cells;
    const int l = word(at + 10);
    if (l + 8 != length || word(at + 8) != 0) return cells;
    cells.push_back({word(at + 4), word(at + 6), file.mid(at + 12, l)});
    at += 4 + length;
  }
  return cells;
}

// The sheet as Debian's xlrd reads it, one QStringList per row. The file names
// no code page; xlrd is told the one spreadsheet programs assume, Windows-1252.
// `error` receives what went wrong (empty on success).
inline std::vector<QStringList> ReadWithXlrd(const QString& path, QString* error) {
  static const char* script = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252', logfile=sys.stderr)
sheet = book.sheet_by_index(0)
for r in range(sheet.nrows):
    sys.stdout.buffer.write(('\x1f'.join(str(sheet.cell_value(r, c)) for c in range(sheet.ncols)) + '\x1e').encode('utf-8'))
)";
  std::vector<QStringList> rows;
  QProcess py;
  // Debian's interpreter, where the project's install script put python3-xlrd.
  py.start(QStringLiteral("/usr/bin/python3"),
           {QStringLiteral("-c"), QString::fromLatin1(script), path});
  if (!py.waitForFinished(60000) || py.exitStatus() != QProcess::NormalExit || py.exitCode() != 0) {
    *error = QStringLiteral("xlrd failed: ") + QString::fromUtf8(py.readAllStandardError());
    return rows;
  }
  error->clear();
  const QString out = QString::fromUtf8(py.readAllStandardOutput());
  QStringList lines = out.split(QChar(0x1e));
  lines.removeLast();  // each row ends with the separator
  for (const QString& line : lines) rows.push_back(line.split(QChar(0x1f)));
  return rows;
}
