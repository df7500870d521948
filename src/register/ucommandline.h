#pragma once
// Tillwick's command line: `tillwick [FILE]`, --help, --version.
#include <QString>
#include <QStringList>

struct TStartArguments {
  bool run = true;  // false: print `output` (stdout) or `error` (stderr), exit
  int exitCode = 0;
  QString output;
  QString error;
  QString file;  // the data file to open, absolute; empty when none
};

// `arguments` as QCoreApplication::arguments() gives them (program first);
// needs a QCoreApplication for the usage text.
TStartArguments ParseStartArguments(const QStringList& arguments);

// True when the raw command line asks only for help or the version, so they
// can be answered before any window system is touched.
bool AsksHelpOrVersion(int argc, char** argv);
