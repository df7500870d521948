#pragma once
// The user's hand on controls, and printed pages read back: helpers that
// tests of several folders share.
#include <QString>
#include <QStringList>

class QComboBox;
class QTableView;
class QWidget;

// In a namespace of its own: some test folders still hold copies of these names.
namespace userhand {

// Chooses the entry `text` of a drop-down list with the keyboard (Home, then
// Down), as a user does; fails the test when the list has no such entry.
void Choose(QComboBox* combo, const QString& text);
// Types `text` key by key; characters beyond ASCII arrive as key events
// carrying their text, as an input method delivers them.
void TypeInto(QWidget* box, const QString& text);
// Clicks the cell of column 1 of `row` of a grid.
void ClickRow(QTableView* grid, int row);

// The one switch for pictures of windows for a person to look at: TW_SHOTS
// names the folder (made when missing); empty when it is not set.
QString ShotsFolder();
// Starts a screenshot test: `shots` is the folder; without one the test skips.
#define TW_SHOTS_OR_SKIP(shots)                  \
  const QString shots = userhand::ShotsFolder(); \
  if (shots.isEmpty()) GTEST_SKIP() << "TW_SHOTS not set"
// Saves a picture of `window` as NAME.png in ShotsFolder(); false when the
// switch is off or the picture was not saved.
bool SaveShot(QWidget* window, const QString& name);

// The text of each page of a PDF (poppler's pdftotext), runs of blanks made
// one, empty lines dropped.
QStringList PdfPages(const QString& path);

}  // namespace userhand
