// Marrowby: checks the vendor's site for a newer Tillwick. Takes no arguments;
// reads and writes only files in its own folder, or, installed, in the user's.
#include "umain.h"

#include <QApplication>
#include <QIcon>
#include <csignal>

int main(int argc, char** argv) {
  // A write past a file-size limit then fails with an error Marrowby reports,
  // instead of ending it.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marrowby"));
  QApplication::setQuitOnLastWindowClosed(false);  // ending goes through TfrmMain::ended

  Q_INIT_RESOURCE(marrowby);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/48x48/tillwick.png")));
  marrowby::TfrmMain frmMain(marrowby::DecideFolders(QCoreApplication::applicationDirPath()));
  // exit() also leaves a download's local loop, so Cancel ends at once.
  QObject::connect(&frmMain, &marrowby::TfrmMain::ended, &app, [] { QCoreApplication::exit(0); });
  frmMain.show();
  return app.exec();
}
