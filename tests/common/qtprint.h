/*
 * Writes strings as quoted UTF-8 and string lists in braces.
 */
#pragma once
// Readable Qt values in GoogleTest failure messages.
#include <QString>
#include <QStringList>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must share the Qt types'
// namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  // The separator precedes every item but the first: a and b give {"a", "b"}, an empty list {}.
  for (int i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
  *os << '}';
}
QT_END_NAMESPACE
