// Marrowby: checks the vendor's site for a newer Tillwick. Takes no arguments;
// reads and writes only files in its own folder.
#include "umain.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marrowby"));
  QApplication::setQuitOnLastWindowClosed(false);  // ending goes through TfrmMain::ended

  marrowby::TfrmMain frmMain(QCoreApplication::applicationDirPath());
  // exit() also leaves a download's local loop, so Cancel ends at once.
  QObject::connect(&frmMain, &marrowby::TfrmMain::ended, &app, [] { QCoreApplication::exit(0); });
  frmMain.show();
  return app.exec();
}
