#pragma once
// Saving any grid as a spreadsheet file or as comma-separated text, cell for
// cell, its horizontal header as row 0 and the model's rows below it. The
// writers read texts from the model's display role only, so any
// QAbstractItemModel can be exported; the pop-up menu puts both commands on a
// table view.
#include <QByteArray>
#include <QMenu>
#include <QString>
#include <QStringView>
#include <functional>

class QAbstractItemModel;
class QAction;
class QTableView;

// The binary spreadsheet format's limits: row and column numbers and a
// record's length are 16-bit words.
constexpr int kExcelMaxRows = 65536;  // header included
constexpr int kExcelMaxColumns = 65536;
constexpr int kExcelMaxCellBytes = 65527;  // 65,535 less the record's 8 fixed bytes

enum class TExportResult { Saved, Failed, TooLarge };

// Told how many of `total` cells are done while a grid is written; returning
// false stops the write, and nothing is written.
using TExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Appends `text` in Windows-1252, the single-byte code page spreadsheet
// programs assume for a text-cell record when the file names none. Every code
// point the code page cannot hold (a surrogate pair counts as one) becomes "?".
void AppendWindows1252(QByteArray& out, QStringView text);

// The spreadsheet file: a beginning-of-file record, one text-cell record per
// cell column by column (all rows of column 0 from the header down, then
// column 1, ...), empty cells included, and an end-of-file record. `rows` is
// the number of the model's rows to write below the header (-1: all). A grid
// beyond the format's limits gives TooLarge and nothing is written. The file
// is replaced in one step (WriteFileAtomically): a failure leaves what stood
// there unchanged and puts its reason into `reason`.
TExportResult WriteGridAsExcel(const QAbstractItemModel& grid, const QString& path, int rows = -1,
                               QString* reason = nullptr, const TExportProgress& progress = {});

// Comma-separated text in UTF-8: one line per row, header first; each cell
// with its commas removed and followed by one comma; CR LF after every line.
// A line break inside a cell becomes a space, so a row stays one line. A text
// that a spreadsheet program would take for a formula (it begins with "=",
// "+", "-", "@" or a tab and is not a number) gets a leading apostrophe.
// Replaced in one step like the spreadsheet file.
bool WriteGridAsCsv(const QAbstractItemModel& grid, const QString& path, int rows = -1,
                    QString* reason = nullptr, const TExportProgress& progress = {});

// The commands: the save dialog (starting in the documents folder), the write
// under the busy cursor (a write that lasts over a second also shows the
// progress window `dlgExportProgress` with Cancel; a cancelled export writes
// nothing and says nothing) and the message saying where the file went or
// that it failed, and why.
void ExportGridToExcel(const QAbstractItemModel& grid, int rows = -1);
void ExportGridToCsv(const QAbstractItemModel& grid, int rows = -1);

// The grid pop-up menu `ExportMenu`: "Export to Excel...", a separator and
// "Export to CSV...", shown on a right click (or the menu key) over the view
// and its header. `rows` says how many of the model's rows hold data (a
// register shows one empty row when it holds none); without it all are written.
class TExportMenu : public QMenu {
  Q_OBJECT
 public:
  static TExportMenu* Install(QTableView* grid, std::function<int()> rows = {});

  QAction* ExporttoExcel1 = nullptr;
  QAction* ExporttoCSV1 = nullptr;

 public Q_SLOTS:
  void ExporttoExcel1Click();
  void ExporttoCSV1Click();

 private:
  TExportMenu(QTableView* grid, std::function<int()> rows);
  int Rows() const;

  QTableView* m_grid;
  std::function<int()> m_rows;
};
