#pragma once
#include <QString>

namespace marrowby {

// Version texts compare as plain strings: byte by byte from the left with
// unsigned codes (of their UTF-8 form), case-sensitive; when one is a prefix of
// the other the longer is greater. So "1.5.2" is newer than "1.5.10" and "2.0"
// newer than "10.0": the vendor's version file is written to suit this order.
bool IsNewerVersion(const QString& offered, const QString& installed);

}  // namespace marrowby
