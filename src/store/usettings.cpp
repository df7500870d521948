/*
 * Reads and writes single values in ini files, and supplies the folders and vendor details that
 * depend on them. A write loads all lines, changes or adds one and replaces the file, so comments
 * and unknown keys survive. ReadIniValue and WriteIniValue apply this to settings.ini in a given
 * folder. The installation folder is shared state: SetInstallationFolder overrides the
 * executable's folder for later calls.
 */
#include "store/usettings.h"

#include "store/uatomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <stdexcept>

namespace {

// Either empty, meaning the executable's folder, or ending with '/'.
QString g_installFolder;

QString WithSlash(QString folder) {
  // An empty folder stays empty; adding the slash would turn it into the root folder.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QStringList ReadLines(const QString& file, bool* ok = nullptr) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    // A file that does not exist counts as read and empty, so a first write can create it. Only a
    // file that exists but cannot be opened reports failure.
    if (ok) *ok = !f.exists();
    return {};
  }
  if (ok) *ok = true;
  QString text = QString::fromUtf8(f.readAll());
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  // The final line break leaves an empty last piece: "a\nb\n" splits into "a", "b" and "".
  // Removing it keeps the file from growing by a blank line at each write.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool IsSectionLine(const QString& line, QString* name) {
  const QString t = line.trimmed();
  if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
    return false;
  if (name) *name = t.mid(1, t.size() - 2).trimmed();
  return true;
}

bool KeyOfLine(const QString& line, QString* key, QString* value) {
  const int eq = line.indexOf(QLatin1Char('='));
  // The first '=' divides the line, so "site=a=b" has the value "a=b". A line without '=' or with
  // nothing before it is no key.
  if (eq <= 0) return false;
  const QString t = line.trimmed();
  if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return false;
  if (key) *key = line.left(eq).trimmed();
  if (value) *value = line.mid(eq + 1).trimmed();
  return true;
}

}  // namespace

QString ReadIniFileValue(const QString& file, const QString& section, const QString& key,
                         const QString& defaultValue) {
  const QStringList lines = ReadLines(file);
  bool inSection = false;
  for (const QString& line : lines) {
    QString name;
    if (IsSectionLine(line, &name)) {
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    QString k, v;
    // The first match wins. A key with nothing after '=' returns empty text, not the default.
    if (inSection && KeyOfLine(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) return v;
  }
  return defaultValue;
}

bool WriteIniFileValue(const QString& file, const QString& section, const QString& key,
                       const QString& value, QString* reason) {
  bool readOk = true;
  QStringList lines = ReadLines(file, &readOk);
  // Going on with no lines would replace the existing file by one holding just this key.
  if (!readOk) {
    if (reason) *reason = QStringLiteral("The file cannot be read.");
    return false;
  }
  const QString newLine = key + QLatin1Char('=') + value;

  int sectionStart = -1;   // index of the section header
  int lastInSection = -1;  // last non-blank line of the section
  int keyLine = -1;
  bool inSection = false;
  for (int i = 0; i < lines.size(); ++i) {
    QString name;
    if (IsSectionLine(lines[i], &name)) {
      if (inSection) break;
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      // Starting at the header lets a section without entries take its first key directly below
      // it.
      if (inSection) sectionStart = lastInSection = i;
      continue;
    }
    if (!inSection) continue;
    if (!lines[i].trimmed().isEmpty()) lastInSection = i;
    QString k;
    if (KeyOfLine(lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
      keyLine = i;
      break;
    }
  }
  if (keyLine >= 0) {
    lines[keyLine] = newLine;
  } else if (sectionStart >= 0) {
    // Inserting after the last non-blank line keeps the gap before the next section. With the
    // header at 0, a key at 1, a blank at 2 and the next header at 3, the new line goes in at 2.
    lines.insert(lastInSection + 1, newLine);
  } else {
    // Sets a new section apart with one blank line, unless the file is empty or already ends with
    // one.
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
    lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
  }

  // Lines are joined with "\n" alone, so a file that had "\r\n" endings loses them at its first
  // write.
  const QByteArray data = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  // A folder that takes no new files: the file, when writable, is rewritten in place.
  const TWriteResult written =
      WriteFileAtomically(file, data, TAtomicFile::TFallback::RewriteInPlace);
  if (reason) *reason = written.error;
  return written.Ok();
}

QString ReadIniValue(const QString& section, const QString& key, const QString& folder) {
  return ReadIniFileValue(WithSlash(folder) + QStringLiteral("settings.ini"), section, key);
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& folder, QString* reason) {
  return WriteIniFileValue(WithSlash(folder) + QStringLiteral("settings.ini"), section, key, value,
                           reason);
}

QString InstallationFolder() {
  if (!g_installFolder.isEmpty()) return g_installFolder;
  return WithSlash(QCoreApplication::applicationDirPath());
}

void SetInstallationFolder(const QString& folder) { g_installFolder = WithSlash(folder); }

QString DocumentsFolder() {
  // An empty answer is an error here, as BackupFolder would otherwise yield the relative path
  // "Tillwick/".
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) throw std::runtime_error("SHGetPathFromIDList failed : invalid pidl");
  return WithSlash(QDir::cleanPath(docs));
}

QString BackupFolder() { return DocumentsFolder() + QStringLiteral("Tillwick/"); }

QString VendorSite() {
  const QString v =
      ReadIniValue(QStringLiteral("vendor"), QStringLiteral("site"), InstallationFolder());
  // A missing entry and an empty one both give the built-in address.
  return v.isEmpty() ? QStringLiteral("https://tillwick.example/") : v;
}

QString SupportEmail() {
  const QString v =
      ReadIniValue(QStringLiteral("vendor"), QStringLiteral("support_email"), InstallationFolder());
  return v.isEmpty() ? QStringLiteral("support@tillwick.example") : v;
}

// Text that is no number, the empty text included, gives no value, so the caller can tell it from
// a real setting. Whole numbers from 1 to 4 are taken as they are and other numbers become 2: "3"
// gives 3, while "7", "0" and "2.5" give 2.
std::optional<int> DigitsFromSetting(const QString& text) {
  // The number grammar of IsNumber (src/engine, beside Money), which the store
  // cannot reach: a whole number, or another number (2), or none.
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  // Digits may be absent on one side of the point but not on both: "1." and ".5" match, "." does
  // not.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
  if (!whole.match(text).hasMatch())
    return number.match(text).hasMatch() ? std::optional(2) : std::nullopt;
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok);
  // A whole number too long for 64 bits leaves ok false and also gives 2.
  return ok && n >= 1 && n <= 4 ? static_cast<int>(n) : 2;
}
