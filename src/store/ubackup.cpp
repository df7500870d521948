// Placeholder until the zip layer lands.
#include "store/ubackup.h"
#include <stdexcept>
bool CompactDataFile(const QString&) { return false; }
void ZipAddFile(const QString&, const QString&) { throw std::runtime_error("not yet"); }
QStringList ZipEntryNames(const QString&) { throw std::runtime_error("not yet"); }
TExtractResult ZipExtractAll(const QString&, const QString&, const std::function<bool(const QString&)>&) {
  throw std::runtime_error("not yet");
}
