#pragma once
// Where Marrowby reads and writes. Portable (its own folder is writable and
// holds version.txt, as in the build folder): everything in that folder.
// Installed: version.txt from <prefix>/share/tillwick, marrowby.ini from the
// user's $XDG_CONFIG_HOME/Tillwick with the installed default as fallback, and
// the downloaded files in $XDG_CACHE_HOME/Tillwick.
#include <QString>

namespace marrowby {

struct TFolders {
  bool installed = false;
  QString work;            // downloads; ends with '/'
  QString versionFile;     // the installed version.txt
  QString iniFolder;       // the folder whose marrowby.ini is read
  QString settingsFolder;  // the folder of Tillwick's settings.ini
};

// Everything in `folder`.
TFolders PortableFolders(const QString& folder);
// The decision for a program in `programFolder` (beside tillwick in bin/, or
// in libexec/tillwick/). Makes the download folder when installed.
TFolders DecideFolders(const QString& programFolder);

}  // namespace marrowby
