/*
 * Decides whether an offered version outranks the installed one.
 */
#include "uversion.h"

#include <QByteArray>

namespace marrowby {

bool IsNewerVersion(const QString& offered, const QString& installed) {
  const QByteArray a = offered.toUtf8();
  const QByteArray b = installed.toUtf8();
  const qsizetype common = qMin(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    // Where char is signed, bytes from 0x80 up would otherwise rank below ASCII.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x > y;
  }
  return a.size() > b.size();
}

}  // namespace marrowby
