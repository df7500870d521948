/*
 * Looks up single values in INI files and derives the vendor's address from them. IniReadString
 * reads the file anew on each call and keeps nothing between calls. ReadVendorSite asks it for the
 * same key in two files in turn, then checks the outcome once.
 */
#include "uinifile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

namespace marrowby {

namespace {

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Values may be written in matching quotes, as Windows profile files allow.
QString Unquote(const QString& value) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

}  // namespace

// The first matching key wins. An unreadable file, an absent section and an absent key all give
// the default, but "site=" with nothing behind it gives an empty string.
QString IniReadString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return defaultValue;
  QByteArray bytes = f.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);

  const QString text = QString::fromUtf8(bytes);
  bool inSection = false;
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();  // also drops the '\r' of CRLF files
    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const qsizetype close = line.indexOf(u']');
      // For "[vendor]" `close` is 7, so six characters are taken from position 1. Without a "]"
      // the rest of the line is the name.
      const QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      inSection = SameName(name, section);
      continue;
    }
    if (!inSection) continue;
    // Only the first "=" splits the line, so a value may contain others.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (SameName(line.left(eq).trimmed(), key))
      return Unquote(line.mid(eq + 1).trimmed().toString());
  }
  return defaultValue;
}

QString ReadVendorSite(const QString& folder, const QString& settingsFolder) {
  const QString section = QStringLiteral("vendor");
  const QString key = QStringLiteral("site");
  QString configured =
      IniReadString(QDir(folder).filePath(QStringLiteral("marrowby.ini")), section, key, QString())
          .trimmed();
  // One setting serves both programs: Tillwick's settings.ini, in the same
  // folder for a portable copy, in the user's settings folder when installed.
  if (configured.isEmpty())
    configured = IniReadString(QDir(settingsFolder.isEmpty() ? folder : settingsFolder)
                                   .filePath(QStringLiteral("settings.ini")),
                               section, key, QString())
                     .trimmed();
  if (configured.isEmpty()) configured = QString::fromLatin1(kDefaultVendorSite);
  const QUrl url(configured, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // File names can be appended to a base address only if no query or fragment follows the path. An
  // address refused here leads straight to the default, even if it came from marrowby.ini and
  // settings.ini holds another.
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https") ||
      url.hasQuery() || url.hasFragment())
    return QString::fromLatin1(kDefaultVendorSite);
  QString base = url.toString();
  if (!base.endsWith(u'/')) base += u'/';
  return base;
}

}  // namespace marrowby
