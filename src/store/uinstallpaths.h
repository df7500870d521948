#pragma once
// Where Tillwick finds and keeps its files. Decided once at start:
//  - portable: the executable's folder is writable and holds the template
//    "tillbase.data" (the build folder, a copied folder). Everything lives
//    there, as the installation folder.
//  - installed: the template and the guide are read from <prefix>/share/tillwick,
//    settings.ini lives in $XDG_CONFIG_HOME/Tillwick and default.tillwick in
//    $XDG_DATA_HOME/Tillwick. The configuration folder then stands in for the
//    installation folder (InstallationFolder()), so every settings.ini access
//    goes there.
// Until UseInstallPaths is called (tests), every folder below is the
// installation folder.
#include <QString>

enum class TPathMode { Portable, Installed };

struct TInstallPaths {
  TPathMode mode = TPathMode::Portable;
  QString programFolder;  // the executable's folder
  QString shareFolder;    // "tillbase.data" and the guide "help/"
  QString configFolder;   // settings.ini
  QString dataFolder;     // "default.tillwick"
  QString
      updaterFolder;  // the folder holding "Marrowby": beside the program, else libexec/tillwick
};

// The decision for an executable in `programFolder`, with the user's folders
// taken from the XDG variables (QStandardPaths). Makes nothing. Every folder
// ends with '/'.
TInstallPaths DecideInstallPaths(const QString& programFolder);

// Puts `paths` in force: the installation folder becomes the program folder
// (portable) or the configuration folder (installed), and in installed mode the
// configuration and data folders are made (owner-only) when missing.
// False when a folder could not be made.
bool UseInstallPaths(const TInstallPaths& paths);

TPathMode PathMode();
QString TemplateFolder();  // holds "tillbase.data"
QString ShareFolder();     // holds "help/"
QString DataFolder();      // holds "default.tillwick"
QString UpdaterFolder();   // holds "Marrowby"
