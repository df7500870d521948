#include "tools/ugridexport.h"

#include "engine/umoney.h"
#include "engine/utextencoding.h"
#include "store/uatomicfile.h"
#include "store/uclock.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "ui/ubusycursor.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProgressDialog>
#include <QStringEncoder>
#include <QTableView>
#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace {

void PutWord(char* at, int value) {
  at[0] = static_cast<char>(value & 0xFF);
  at[1] = static_cast<char>((value >> 8) & 0xFF);
}

void AppendWord(QByteArray& out, int value) {
  const char w[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
  out.append(w, 2);
}

int ExportRows(const QAbstractItemModel& grid, int rows) {
  const int all = grid.rowCount();
  return rows < 0 ? all : std::min(rows, all);
}

// The text of a grid cell, row -1 being the header.
QString CellText(const QAbstractItemModel& grid, int row, int column) {
  if (row < 0) return grid.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  return grid.data(grid.index(row, column), Qt::DisplayRole).toString();
}

bool BeyondExcelLimits(const QAbstractItemModel& grid, int rows) {
  return rows + 1 > kExcelMaxRows || grid.columnCount() > kExcelMaxColumns;
}

const QString& TooLargeMessage() {
  static const QString text = QStringLiteral(
      "This grid is too large for an Excel file, which holds at most 65,536 rows and 65,527 "
      "characters in a cell. Nothing was saved: please use Export to CSV instead.");
  return text;
}

QString DialogFolder() {
  try {
    const QString docs = DocumentsFolder();
    if (QDir(docs).exists()) return docs;
  } catch (const std::exception&) {
    // No documents folder: the dialog starts where it likes.
  }
  return QString();
}

TFileDialogSpec ExportDialog(const QString& title, const QString& filter, const QString& name,
                             const QString& suffix) {
  TFileDialogSpec d;
  d.title = title;
  d.folder = DialogFolder();
  d.filter = filter;
  d.fileName = name;
  d.defaultSuffix = suffix;
  d.confirmOverwrite = true;
  return d;
}

void ShowSaved(const QString& what, const QString& path) {
  ShowUserMessage(what + QStringLiteral(" file saved to\r\n") + path, TMessageKind::Information);
}

void ShowSaveError(const QString& path, const QString& reason) {
  ShowUserMessage(
      QStringLiteral("Error when saving file...\r\n") + path + QStringLiteral("\r\n") + reason,
      TMessageKind::Warning);
}

// A spreadsheet program reads a cell beginning with one of these as a
// formula (a tab too, in some): such a text gets a leading apostrophe unless
// it is a plain number, as amounts and balances ("-4.80") are.
bool ReadAsFormula(const char* begin, const char* end) {
  if (begin == end) return false;
  const char first = *begin;
  if (first != '=' && first != '+' && first != '-' && first != '@' && first != '\t') return false;
  return !IsNumber(QString::fromUtf8(begin, end - begin));
}

// How often the writers report, in cells: often enough for a lively bar and
// a quick Cancel, rarely enough to cost nothing.
constexpr qint64 kCellsPerReport = 4096;

// The progress window of a long export. It stays hidden for the first second
// (the busy cursor covers short writes) and events are not processed until it
// shows: once it is up it is application-modal, so only Cancel answers while
// the grid is being read.
class TExportProgressWindow {
 public:
  explicit TExportProgressWindow(const QString& label) {
    m_dialog.setObjectName(QStringLiteral("dlgExportProgress"));
    m_dialog.setWindowTitle(QStringLiteral("Tillwick"));
    m_dialog.setLabelText(label);
    m_dialog.setCancelButtonText(QStringLiteral("Cancel"));
    m_dialog.setRange(0, 1000);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    m_dialog.setMinimumDuration(std::numeric_limits<int>::max());  // shown here, not by Qt
    m_clock.start();
    // By keyboard: Escape cancels as the button does. A reader hears the label.
    QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, &QProgressDialog::cancel);
    m_dialog.setAccessibleDescription(label);
  }
  TExportProgress Callback() {
    return [this](qint64 done, qint64 total) {
      if (!m_dialog.isVisible() && m_clock.elapsed() >= tw::ScaledMs(1000)) {
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.show();
      }
      if (m_dialog.isVisible()) {
        m_dialog.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
      }
      return !m_dialog.wasCanceled();
    };
  }
  bool Cancelled() const { return m_dialog.wasCanceled(); }

 private:
  QProgressDialog m_dialog;
  QElapsedTimer m_clock;
};

bool Saved(const TWriteResult& result, QString* reason) {
  if (reason) *reason = result.error;
  return result.Ok();
}

}  // namespace

void AppendWindows1252(QByteArray& out, QStringView text) {
  const qsizetype start = out.size();
  out.resize(start + text.size());  // at most one byte per UTF-16 unit
  char* p = out.data() + start;
  const char16_t* s = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = s[i];
    if (u < 0x80) {
      *p++ = static_cast<char>(u);
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
      *p++ = '?';  // one code point, outside the code page
      ++i;
    } else {
      *p++ = Windows1252Byte(u);
    }
  }
  out.resize(p - out.constData());
}

TExportResult WriteGridAsExcel(const QAbstractItemModel& grid, const QString& path, int rows,
                               QString* reason, const TExportProgress& progress) {
  const int rowCount = ExportRows(grid, rows);
  const int columns = grid.columnCount();
  if (BeyondExcelLimits(grid, rowCount)) return TExportResult::TooLarge;

  QByteArray out;
  out.reserve(16 + qsizetype(columns) * (rowCount + 1) * 24);
  // Beginning of file: version 0, a worksheet.
  for (int w : {0x0809, 8, 0x0000, 0x0010, 0x0000, 0x0000}) AppendWord(out, w);
  const qint64 cells = qint64(columns) * (rowCount + 1);
  qint64 done = 0;
  for (int c = 0; c < columns; ++c) {
    for (int r = -1; r < rowCount; ++r) {
      if (progress && ++done % kCellsPerReport == 0 && !progress(done, cells)) {
        if (reason) *reason = QStringLiteral("Cancelled.");
        return TExportResult::Failed;
      }
      // The record's fixed part first; its lengths are known once the text is in.
      const qsizetype at = out.size();
      out.resize(at + 12);
      AppendWindows1252(out, CellText(grid, r, c));
      const qsizetype length = out.size() - at - 12;
      if (length > kExcelMaxCellBytes) return TExportResult::TooLarge;
      char* record = out.data() + at;
      PutWord(record, 0x0204);
      PutWord(record + 2, 8 + static_cast<int>(length));
      PutWord(record + 4, r + 1);
      PutWord(record + 6, c);
      PutWord(record + 8, 0);
      PutWord(record + 10, static_cast<int>(length));
    }
  }
  for (int w : {0x000A, 0}) AppendWord(out, w);
  return Saved(WriteFileAtomically(path, out), reason) ? TExportResult::Saved
                                                       : TExportResult::Failed;
}

bool WriteGridAsCsv(const QAbstractItemModel& grid, const QString& path, int rows, QString* reason,
                    const TExportProgress& progress) {
  const int rowCount = ExportRows(grid, rows);
  const int columns = grid.columnCount();
  QByteArray out;
  out.reserve(qsizetype(columns) * (rowCount + 1) * 10);
  QStringEncoder utf8(QStringEncoder::Utf8);
  const qint64 cells = qint64(columns) * (rowCount + 1);
  qint64 done = 0;
  for (int r = -1; r < rowCount; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (progress && ++done % kCellsPerReport == 0 && !progress(done, cells)) {
        if (reason) *reason = QStringLiteral("Cancelled.");
        return false;
      }
      const QString text = CellText(grid, r, c);
      const qsizetype at = out.size();
      // Room for the text, an apostrophe and the comma.
      out.resize(at + utf8.requiredSpace(text.size()) + 2);
      char* const begin = out.data() + at;
      char* const end = utf8.appendToBuffer(begin, text);
      // Commas go; a line break (CR, LF or CR LF) becomes one space. Bytes
      // below 0x80 are whole characters in UTF-8, so this is safe.
      char* w = begin;
      char previous = 0;  // read before the compaction may overwrite it
      for (const char* p = begin; p < end; ++p) {
        const char ch = *p;
        if (ch == '\r' || ch == '\n') {
          if (!(ch == '\n' && previous == '\r')) *w++ = ' ';
        } else if (ch != ',') {
          *w++ = ch;
        }
        previous = ch;
      }
      if (ReadAsFormula(begin, w)) {
        std::memmove(begin + 1, begin, w - begin);
        *begin = '\'';
        ++w;
      }
      *w++ = ',';
      out.resize(w - out.constData());
    }
    out.append("\r\n", 2);
  }
  return Saved(WriteFileAtomically(path, out), reason);
}

void ExportGridToExcel(const QAbstractItemModel& grid, int rows) {
  if (BeyondExcelLimits(grid, ExportRows(grid, rows))) {
    ShowUserMessage(TooLargeMessage(), TMessageKind::Warning);
    return;
  }
  const QString path = UserPrompt().GetSaveFileName(
      ExportDialog(QStringLiteral("Export to Excel file ..."), QStringLiteral("Excel File (*.xls)"),
                   QStringLiteral("ExportFile.xls"), QStringLiteral("xls")));
  if (path.isEmpty()) return;
  QString reason;
  TExportResult result;
  {
    const tw::ui::TBusyCursor busy;
    TExportProgressWindow progress(
        QStringLiteral("Exporting to %1 ...").arg(QDir::toNativeSeparators(path)));
    result = WriteGridAsExcel(grid, path, rows, &reason, progress.Callback());
    if (result == TExportResult::Failed && progress.Cancelled()) return;
  }
  switch (result) {
    case TExportResult::Saved:
      ShowSaved(QStringLiteral("Excel"), path);
      break;
    case TExportResult::Failed:
      ShowSaveError(path, reason);
      break;
    case TExportResult::TooLarge:
      ShowUserMessage(TooLargeMessage(), TMessageKind::Warning);
      break;
  }
}

void ExportGridToCsv(const QAbstractItemModel& grid, int rows) {
  const QString path = UserPrompt().GetSaveFileName(ExportDialog(
      QStringLiteral("Export to CSV file ..."), QStringLiteral("Comma Separated Values (*.csv)"),
      QStringLiteral("ExportFile.csv"), QStringLiteral("csv")));
  if (path.isEmpty()) return;
  QString reason;
  bool saved = false;
  {
    const tw::ui::TBusyCursor busy;
    TExportProgressWindow progress(
        QStringLiteral("Exporting to %1 ...").arg(QDir::toNativeSeparators(path)));
    saved = WriteGridAsCsv(grid, path, rows, &reason, progress.Callback());
    if (!saved && progress.Cancelled()) return;
  }
  if (saved)
    ShowSaved(QStringLiteral("CSV"), path);
  else
    ShowSaveError(path, reason);
}

// ---------------------------------------------------------------- pop-up menu

TExportMenu::TExportMenu(QTableView* grid, std::function<int()> rows)
    : QMenu(grid), m_grid(grid), m_rows(std::move(rows)) {
  setObjectName(QStringLiteral("ExportMenu"));
  ExporttoExcel1 = addAction(QStringLiteral("Export to Excel..."));
  ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
  addSeparator();
  ExporttoCSV1 = addAction(QStringLiteral("Export to CSV..."));
  ExporttoCSV1->setObjectName(QStringLiteral("ExporttoCSV1"));
  connect(ExporttoExcel1, &QAction::triggered, this, &TExportMenu::ExporttoExcel1Click);
  connect(ExporttoCSV1, &QAction::triggered, this, &TExportMenu::ExporttoCSV1Click);
}

TExportMenu* TExportMenu::Install(QTableView* grid, std::function<int()> rows) {
  auto* menu = new TExportMenu(grid, std::move(rows));
  // Both report positions in their viewports.
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, menu,
          [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
  QHeaderView* header = grid->horizontalHeader();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, menu,
          [header, menu](const QPoint& at) { menu->popup(header->viewport()->mapToGlobal(at)); });
  return menu;
}

int TExportMenu::Rows() const { return m_rows ? m_rows() : -1; }

void TExportMenu::ExporttoExcel1Click() {
  if (m_grid->model()) ExportGridToExcel(*m_grid->model(), Rows());
}

void TExportMenu::ExporttoCSV1Click() {
  if (m_grid->model()) ExportGridToCsv(*m_grid->model(), Rows());
}
