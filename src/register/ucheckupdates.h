#pragma once
// Starting the update checker Marrowby (Help > "Check for Updates..." and the
// start-up schedule).
#include <QString>

// Starts "Marrowby" from installFolder without arguments and without waiting,
// when that file exists and is executable; otherwise does nothing. True when
// the program was started.
bool CheckForUpdatesLaunch(const QString& installFolder);
