// Grid export: the spreadsheet file byte for byte and through a real reader,
// the CSV text, the format's limits, failed and replacing writes, the save
// dialogs and messages, and the pop-up menu on a table view.
#include "common/filesizelimit.h"
#include "common/scriptedprompt.h"
#include "common/tempfolder.h"
#include "tools/exportfiles.h"
#include "store/uclock.h"
#include "tools/ugridexport.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A grid whose texts are computed, for sizes a standard model would fill slowly.
class TComputedGrid : public QAbstractTableModel {
 public:
  // The cell function is called again for each display request, so a test can also use it as a
  // hook that runs in the middle of an export.
  TComputedGrid(int rows, int columns, std::function<QString(int, int)> cell)
      : m_rows(rows), m_columns(columns), m_cell(std::move(cell)) {}
  // A table has no child rows, so a valid parent must report 0; columnCount() follows the same
  // rule.
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_rows; }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_columns; }
  QVariant data(const QModelIndex& i, int role) const override {
    return role == Qt::DisplayRole ? QVariant(m_cell(i.row(), i.column())) : QVariant();
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    // Headers are "H0", "H1" and so on, two bytes each up to column 9, which the size sums in the
    // tests rely on.
    return QStringLiteral("H%1").arg(s);
  }

 private:
  int m_rows, m_columns;
  std::function<QString(int, int)> m_cell;
};

// A standard model with these headers and rows of texts.
std::unique_ptr<QStandardItemModel> Grid(const QStringList& headers,
                                         const std::vector<QStringList>& rows) {
  // The row count leaves out the header. The model takes ownership of the items, and a row shorter
  // than the headers simply leaves positions without an item.
  auto m = std::make_unique<QStandardItemModel>(static_cast<int>(rows.size()),
                                                static_cast<int>(headers.size()));
  m->setHorizontalHeaderLabels(headers);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size(); ++c) m->setItem(r, c, new QStandardItem(rows[r][c]));
  return m;
}

// Three of the names end in a space, which both formats have to keep.
const QStringList kRegisterHeaders = {"Number", "Date", "Payee",  "Category",   "Note",
                                      "C",      "T",    "Pay - ", "Receive + ", "Balance "};

// Gives each test a scripted prompt and two temporary folders: `folder` for the files it writes
// and `home` as the user's home. The prompt answers save dialogs with the paths queued in
// saveFiles, treats an empty queue as Cancel, and records each dialog and message in `shown`,
// where a file dialog comes before the message that follows it.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    prompt = std::make_unique<TScriptedPrompt>();
    // The user's documents folder is the test's own.
    m_home = qgetenv("HOME");
    qputenv("HOME", home.Path().toUtf8());
    // Qt looks up the documents folder through the user's configuration as well as HOME. Left
    // alone, this variable could lead to the real user's folder.
    qputenv("XDG_CONFIG_HOME", home.File(QStringLiteral(".config")).toUtf8());
    // The folder must exist, because the commands suggest no starting folder when it is missing.
    QDir().mkpath(home.File(QStringLiteral("Documents")));
  }
  void TearDown() override {
    prompt.reset();
    qputenv("HOME", m_home);
  }
  // The names in a folder, the leftovers of a failed write included.
  static QStringList Names(const QString& folder) {
    // Hidden and System bring in dot files and broken links, so a temporary file left by a failed
    // write shows up. The names come back sorted, which the comparisons with fixed lists depend
    // on.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
  }

  TTempFolder folder, home;
  std::unique_ptr<TScriptedPrompt> prompt;

 private:
  // The value of HOME before the test, put back in TearDown().
  QByteArray m_home;
};

TEST_F(Export, OneCellGridIsTheTwentyNineByteExample) {
  auto grid = Grid({"A"}, {});
  const QString path = folder.File("one.xls");
  ASSERT_EQ(WriteGridAsExcel(*grid, path), TExportResult::Saved);
  // Numbers are stored low byte first. The 12 opening bytes are followed by one cell record: id
  // 0x0204, length 9 (8 fixed bytes and 1 of text), row 0, column 0, a zero word, text length 1
  // and the letter A. The last 4 bytes are the end record, so 12 + 13 + 4 = 29.
  EXPECT_EQ(ReadAll(path).toHex(' '),
            QByteArray("09 08 08 00 00 00 10 00 00 00 00 00 04 02 09 00 00 00 00 00 00 00 01 "
                       "00 41 0a 00 00 00"));
}

TEST_F(Export, CellsGoColumnByColumnEmptyOnesIncluded) {
  // Three columns, two rows (the header and one row) with an empty cell.
  auto grid = Grid({"a", "bb", "ccc"}, {{"1", "", "Café"}});
  const QString path = folder.File("order.xls");
  ASSERT_EQ(WriteGridAsExcel(*grid, path), TExportResult::Saved);
  const QByteArray file = ReadAll(path);
  bool ok = false;
  const auto cells = ReadXlsCells(file, &ok);
  ASSERT_TRUE(ok) << file.toHex(' ').toStdString();
  struct Expect {
    int row, column;
    QByteArray text;
  } expected[] = {{0, 0, "a"}, {1, 0, "1"},   {0, 1, "bb"},
                  {1, 1, ""},  {0, 2, "ccc"}, {1, 2, QByteArray("Caf\xE9")}};
  // Fatal, because the loop below indexes both lists by the same position.
  ASSERT_EQ(cells.size(), std::size(expected));
  // The opening record takes 12 bytes and the closing one 4. A cell adds a 4-byte record head, 8
  // fixed bytes and its text, so these six cells with 11 bytes of text make 16 + 72 + 11 = 99.
  qsizetype size = 16;
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].row, expected[i].row) << i;
    EXPECT_EQ(cells[i].column, expected[i].column) << i;
    EXPECT_EQ(cells[i].text, expected[i].text) << i;
    size += 12 + cells[i].text.size();
  }
  EXPECT_EQ(file.size(), size);  // 16 + the sum of (12 + L)
}

TEST_F(Export, CellTextsAreWindows1252WithQuestionMarksForTheRest) {
  // Some byte strings are written in two pieces because a hex escape takes in every hex digit
  // after it: "\xA3" directly followed by 5 would be read as one longer escape.
  struct Case {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {"", ""},
      {"Café Müller £5",
       "Caf\xE9 M\xFCller \xA3"
       "5"},
      {QString::fromUtf8("€ ‚ƒ„…†‡ˆ‰Š‹ŒŽ ‘’“”•–—˜™š›œžŸ"),
       "\x80 \x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E \x91\x92\x93\x94\x95\x96\x97\x98"
       "\x99\x9A\x9B\x9C\x9E\x9F"},
      {QString::fromUtf8("\u00A0ÿ\u00AD"), "\xA0\xFF\xAD"},
      {QString::fromUtf8("Łódź"),
       "?\xF3"
       "d?"},                                                     // Polish letters it lacks
      {QString::fromUtf8("a😀b"), "a?b"},                          // one code point, one "?"
      {QString(QChar(0xD800)) + "x", "?x"},                       // a lone surrogate
      {QString(QChar(0x81)) + QChar(0x80) + QChar(0x9F), "???"},  // C1 controls
      {QString::fromUtf8("日本"), "??"},
  };
  for (const auto& c : cases) {
    // The buffer starts non-empty to show that the function appends and leaves earlier bytes in
    // place.
    QByteArray out("prefix");
    AppendWindows1252(out, c.text);
    EXPECT_EQ(out, QByteArray("prefix") + c.bytes) << c.text.toStdString();
  }
}

TEST_F(Export, ASpreadsheetReaderSeesTheGridsTexts) {
  const std::vector<QStringList> rows = {
      {"12", "01/02/2024", "Café", "Müller", "Milk, bread", " ", "", "1,234.50", "", "5,000.00"},
      {"13", "02/02/2024", "£ shop", "Food", "", "C", "T", "", "€10.00", "4,990.00"},
      {"14", "", QString::fromUtf8("Łódź – “quoted”"), "", "a😀b", "R", "", "0.00", "", ""},
  };
  auto grid = Grid(kRegisterHeaders, rows);
  const QString path = folder.File("read.xls");
  ASSERT_EQ(WriteGridAsExcel(*grid, path), TExportResult::Saved);
  QString error;
  const auto sheet = ReadWithXlrd(path, &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // The header and three data rows. The size check is fatal since the rows are indexed next.
  ASSERT_EQ(sheet.size(), 4u);
  EXPECT_EQ(sheet[0], kRegisterHeaders);
  EXPECT_EQ(sheet[1], rows[0]);
  EXPECT_EQ(sheet[2], rows[1]);
  // What the code page lacks reads back as "?".
  QStringList third = rows[2];
  // Only the Ł and the ź are lost; the ó, the dash and the curly quotes exist in Windows-1252 and
  // come back unchanged.
  third[2] = QString::fromUtf8("?ód? – “quoted”");
  third[4] = QStringLiteral("a?b");
  EXPECT_EQ(sheet[3], third);
}

TEST_F(Export, CsvLinesAreCellsEachFollowedByACommaWithoutTheirCommas) {
  auto grid =
      Grid(kRegisterHeaders,
           {{"12", "01/02/2024", "Shop", "Food", "Milk, bread", "", "", "1,234.50", "", "5,000.00"},
            {"13", "", "Café, Müller", "£", "two\r\nlines\nand\rthree", "", "", "", "", ""}});
  const QString path = folder.File("lines.csv");
  ASSERT_TRUE(WriteGridAsCsv(*grid, path));
  // Commas are dropped and nothing takes their place, so "Milk, bread" keeps its single space.
  // Each line break becomes one space, with CR LF counted as one break. The last cell has its
  // comma too, so ten columns give ten commas.
  EXPECT_EQ(QString::fromUtf8(ReadAll(path)),
            QString::fromUtf8("Number,Date,Payee,Category,Note,C,T,Pay - ,Receive + ,Balance ,\r\n"
                              "12,01/02/2024,Shop,Food,Milk bread,,,1234.50,,5000.00,\r\n"
                              "13,,Café Müller,£,two lines and three,,,,,,\r\n"));
  // The spreadsheet keeps the comma.
  ASSERT_EQ(WriteGridAsExcel(*grid, folder.File("lines.xls")), TExportResult::Saved);
  bool ok = false;
  const auto cells = ReadXlsCells(ReadAll(folder.File("lines.xls")), &ok);
  ASSERT_TRUE(ok);
  // Cells are stored by column with three rows in each, so column 4 (Note), row 1 is at index 4 *
  // 3 + 1 = 13.
  EXPECT_EQ(cells[4 * 3 + 1].text, QByteArray("Milk, bread"));
}

TEST_F(Export, AHeaderOnlyGridIsOneRow) {
  // The row carries a balance, so the output would show it if the row count passed below were
  // ignored.
  auto grid = Grid(kRegisterHeaders, {{"", "", "", "", "", "", "", "", "", "100.00"}});
  // The caller says no row holds data (a register's one empty row).
  ASSERT_TRUE(WriteGridAsCsv(*grid, folder.File("empty.csv"), 0));
  EXPECT_EQ(ReadAll(folder.File("empty.csv")),
            "Number,Date,Payee,Category,Note,C,T,Pay - ,Receive + ,Balance ,\r\n");
  ASSERT_EQ(WriteGridAsExcel(*grid, folder.File("empty.xls"), 0), TExportResult::Saved);
  bool ok = false;
  const auto cells = ReadXlsCells(ReadAll(folder.File("empty.xls")), &ok);
  ASSERT_TRUE(ok);
  // Ten header cells and nothing from the data row, whose 100.00 must not appear.
  ASSERT_EQ(cells.size(), 10u);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(cells[c].row, 0);
    EXPECT_EQ(cells[c].column, c);
    EXPECT_EQ(QString::fromLatin1(cells[c].text), kRegisterHeaders[c]);
  }
}

TEST_F(Export, TheFormatsLimitsAreRefusedAndNothingIsWritten) {
  const QString path = folder.File("big.xls");
  WriteAll(path, "the file that stood here");
  // A record's length is a 16-bit word that covers 8 fixed bytes and the text, so 65,527 + 8 =
  // 65,535 is the most it can hold. One more byte no longer fits.
  const QString cell65527(65527, QChar(0x20AC));                 // one byte each in the code page
  // Each emoji is two UTF-16 units but is written as one "?". The limit therefore has to be
  // checked on the encoded bytes, as the QString's own length of 80,000 would wrongly refuse this
  // cell.
  const QString emoji = QString::fromUtf8("😀").repeated(40000);  // 80,000 units, 40,000 bytes
  struct Case {
    const char* what;
    // Data rows only. The header takes row 0, so 65,535 data rows end at row number 65,535, the
    // largest a word can hold.
    int rows, columns;
    std::function<QString(int, int)> cell;
    TExportResult result;
  } cases[] = {
      {"65,535 rows and the header", 65535, 1, [](int r, int) { return QString::number(r); },
       TExportResult::Saved},
      {"65,536 rows and the header", 65536, 1, [](int r, int) { return QString::number(r); },
       TExportResult::TooLarge},
      {"a cell of 65,527 bytes", 1, 2, [&](int, int c) { return c ? cell65527 : QString(); },
       TExportResult::Saved},
      {"a cell of 65,528 bytes", 1, 2, [&](int, int c) { return c ? cell65527 + "x" : QString(); },
       TExportResult::TooLarge},
      {"40,000 characters outside the plane", 1, 1, [&](int, int) { return emoji; },
       TExportResult::Saved},
  };
  for (const auto& c : cases) {
    TComputedGrid grid(c.rows, c.columns, c.cell);
    // Written anew for each case, since a case that saves replaces it and the next refusal must
    // find the old text.
    WriteAll(path, "the file that stood here");
    EXPECT_EQ(WriteGridAsExcel(grid, path), c.result) << c.what;
    if (c.result == TExportResult::TooLarge) {
      EXPECT_EQ(ReadAll(path), "the file that stood here") << c.what;
    } else {
      bool ok = false;
      const auto cells = ReadXlsCells(ReadAll(path), &ok);
      EXPECT_TRUE(ok) << c.what;
      // The header counts as a row: 65,535 data rows in one column make 65,536 cells, and one data
      // row in two columns makes 4.
      EXPECT_EQ(static_cast<int>(cells.size()), (c.rows + 1) * c.columns) << c.what;
      if (!cells.empty()) {
        EXPECT_EQ(cells.back().row, c.rows) << c.what;
      }
    }
    // Nothing else may be in the folder, so neither a refusal nor a save leaves a temporary file
    // behind.
    EXPECT_EQ(Names(folder.Path()), QStringList{"big.xls"}) << c.what;
  }
  // Too many columns: the column number is a word too.
  TComputedGrid wide(0, 65537, [](int, int) { return QString(); });
  // The last of 65,537 columns would be number 65,536, one past the range of a word. With no data
  // rows, only the header can cause the refusal.
  EXPECT_EQ(WriteGridAsExcel(wide, path), TExportResult::TooLarge);

  // The command says so before asking for a name, and points to CSV.
  WriteAll(path, "the file that stood here");
  TComputedGrid tall(65536, 1, [](int, int) { return QStringLiteral("x"); });
  prompt->saveFiles.push_back(path);
  ExportGridToExcel(tall);
  // The row count is known in advance, so the command refuses without opening a dialog, although a
  // path was queued for one.
  EXPECT_TRUE(prompt->fileDialogs.empty());
  ASSERT_EQ(prompt->shown.size(), 2u);  // the message and its dialog
  EXPECT_EQ(prompt->shown[0].kind, 1);
  EXPECT_TRUE(prompt->shown[0].text.contains("Export to CSV"))
      << prompt->shown[0].text.toStdString();
  // A cell too long is only found while writing; the command says the same.
  prompt->Clear();
  TComputedGrid longCell(1, 1, [&](int, int) { return cell65527 + "x"; });
  // The path queued for the tall grid was not used there, so it answers this dialog.
  ExportGridToExcel(longCell);
  ASSERT_EQ(prompt->fileDialogs.size(), 1u);
  EXPECT_EQ(prompt->Texts().size(), 1);
  EXPECT_TRUE(prompt->Texts().value(0).contains("Export to CSV"));
  EXPECT_EQ(ReadAll(path), "the file that stood here");
  // CSV has no such limit.
  EXPECT_TRUE(WriteGridAsCsv(longCell, folder.File("long.csv")));
  // "H0,\r\n" is 5 bytes, each euro sign takes 3 in UTF-8, the "x" is 1 and the closing ",\r\n" is
  // 3, which makes 196,590.
  EXPECT_EQ(ReadAll(folder.File("long.csv")).size(), 5 + 65527 * 3 + 1 + 3);
}

TEST_F(Export, AFailedWriteLeavesWhatStoodThere) {
  auto grid = Grid({"A", "B"}, {{"1", "2"}});
  const QString readOnlyFile = folder.File("readonly.xls");
  WriteAll(readOnlyFile, "old");
  QFile::setPermissions(readOnlyFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const QString lockedFolder = folder.File("locked");
  QDir().mkpath(lockedFolder);
  WriteAll(lockedFolder + "/inside.xls", "old");
  // Without write permission on the folder no entry can be added, replaced or removed in it, even
  // though inside.xls is itself writable.
  QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner);
  WriteAll(folder.File("plainfile"), "old");
  QDir().mkpath(folder.File("adir.xls"));
  // The expected reasons are built from the system's own error texts, so they match whatever
  // wording the C library uses.
  const auto system = [](int err) { return QString::fromLocal8Bit(std::strerror(err)); };
  struct Case {
    const char* what;
    QString path;
    QByteArray before;  // empty: the file must not exist afterwards
    QString reason;
  } cases[] = {
      {"read-only file", readOnlyFile, "old", "The file is read-only."},
      {"missing folder", folder.File("missing/x.xls"), {}, system(ENOENT)},
      {"folder without write permission", lockedFolder + "/inside.xls", "old",
       "The folder is read-only."},
      {"folder without write permission, new file",
       lockedFolder + "/new.xls",
       {},
       "The folder is read-only."},
      {"a file where the folder should be", folder.File("plainfile/x.xls"), {}, system(ENOTDIR)},
      {"a folder where the file should be", folder.File("adir.xls"), {}, system(EISDIR)},
  };
  for (const auto& c : cases) {
    // Taken before both writers run and compared after them. A missing folder gives an empty list
    // both times, so creating it would only show through the file check.
    const QStringList before = Names(QFileInfo(c.path).absolutePath());
    EXPECT_EQ(WriteGridAsExcel(*grid, c.path), TExportResult::Failed) << c.what;
    EXPECT_FALSE(WriteGridAsCsv(*grid, c.path)) << c.what;
    // The test is isFile(), not exists(), because adir.xls does exist, as a folder, and must not
    // have become a file.
    if (c.before.isEmpty())
      EXPECT_FALSE(QFileInfo(c.path).isFile()) << c.what;
    else
      EXPECT_EQ(ReadAll(c.path), c.before) << c.what;
    EXPECT_EQ(Names(QFileInfo(c.path).absolutePath()), before) << c.what;  // no leftovers

    // The commands name the path and the reason in a warning message.
    for (const bool excel : {true, false}) {
      prompt->Clear();
      prompt->saveFiles.push_back(c.path);
      excel ? ExportGridToExcel(*grid) : ExportGridToCsv(*grid);
      // Entry 0 is the save dialog and entry 1 the message, so at least two are needed before the
      // next lines index them.
      ASSERT_GT(prompt->shown.size(), 1u);
      EXPECT_EQ(prompt->shown[1].kind, 1) << c.what;
      EXPECT_EQ(prompt->shown[1].text, "Error when saving file...\r\n" + c.path + "\r\n" + c.reason)
          << c.what;
    }
  }
  // Write permission is given back so that the temporary folder can be emptied and removed.
  QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A full disk (no file may grow past the limit) under both commands, for an
// output smaller than a write buffer and a large one: the warning with its
// reason, never "saved", and the old file byte for byte.
TEST_F(Export, AFullDiskIsReportedAndLeavesTheOldFileWhole) {
  // Each limit must lie below the size of the output, or the write would succeed. The CSV of this
  // grid is 301 bytes against a limit of 128; the large one has over 100,000 bytes against 4,096.
  TComputedGrid small(10, 3,
                      [](int r, int c) { return QStringLiteral("cell %1 %2").arg(r).arg(c); });
  TComputedGrid large(100, 10, [](int, int) { return QString(100, QLatin1Char('x')); });
  const struct {
    const char* what;
    const QAbstractItemModel& grid;
    rlim_t limit;
  } sizes[] = {{"small", small, 128}, {"large", large, 4096}};
  for (const auto& size : sizes) {
    for (const bool excel : {true, false}) {
      SCOPED_TRACE(std::string(size.what) + (excel ? " Excel" : " CSV"));
      const QString path = folder.File(excel ? "full.xls" : "full.csv");
      WriteAll(path, "the file that stood here");
      prompt->Clear();
      prompt->saveFiles.push_back(path);
      {
        // The limit is held only for this block, so the checks and the next WriteAll() run without
        // it. The old file is written before it, at its full 24 bytes.
        TFileSizeLimit full(size.limit);
        ASSERT_TRUE(full.Ok());
        excel ? ExportGridToExcel(size.grid) : ExportGridToCsv(size.grid);
      }
      ASSERT_GT(prompt->shown.size(), 1u);
      EXPECT_EQ(prompt->shown[1].kind, 1);
      // A write past a file size limit fails with EFBIG, so that is the reason the message has to
      // give.
      EXPECT_EQ(prompt->shown[1].text, "Error when saving file...\r\n" + path + "\r\n" +
                                           QString::fromLocal8Bit(std::strerror(EFBIG)));
      EXPECT_EQ(ReadAll(path), "the file that stood here");
      EXPECT_EQ(Names(folder.Path()), QStringList{QFileInfo(path).fileName()});
      // Excel and CSV use different names, so a file left here would break the next pass's check
      // of the folder's contents.
      QFile::remove(path);
    }
  }
}

// A text a spreadsheet program would run as a formula gets an apostrophe;
// numbers, amounts and balances are written as they are.
TEST_F(Export, CsvTextsThatWouldBeFormulasGetAnApostrophe) {
  // The apostrophe depends on the first character left after commas are removed, and on whether
  // the whole text reads as a number. "-1,234.50" becomes the number -1234.50 and stays bare,
  // while "-2+3" and a lone "-" are not numbers and get one. A leading space, as in " =1+1",
  // leaves the text as it is.
  const struct {
    QString cell;
    QByteArray written;
  } cases[] = {
      {"=HYPERLINK(\"http://x.example/\";\"Click\")",
       "'=HYPERLINK(\"http://x.example/\";\"Click\")"},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+2", "'+1+2"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"\t=1+1", "'\t=1+1"},
      {",=1+1", "'=1+1"},  // the comma goes first
      {"=", "'="},
      {"-", "'-"},
      {"-4.80", "-4.80"},
      {"-1,234.50", "-1234.50"},
      {"+5", "+5"},
      {"-1e3", "-1e3"},
      {"1,234.50", "1234.50"},
      {"a=b", "a=b"},
      {" =1+1", " =1+1"},
      {"", ""},
  };
  std::vector<QStringList> rows;
  QByteArray expected = "H,\r\n";
  for (const auto& c : cases) {
    rows.push_back({c.cell});
    expected += c.written + ",\r\n";
  }
  auto grid = Grid({"H"}, rows);
  const QString path = folder.File("formulas.csv");
  ASSERT_TRUE(WriteGridAsCsv(*grid, path));
  const QList<QByteArray> lines = ReadAll(path).split('\n');
  // Splitting at the line feeds leaves an empty piece after the last one: 17 cases, the header and
  // that piece make 19.
  ASSERT_EQ(lines.size(), qsizetype(std::size(cases)) + 2);  // the header, and after the last CR LF
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lines[i + 1], cases[i].written + ",\r") << cases[i].cell.toStdString();
  // The loop names the cell that went wrong; this comparison covers the header and the end of the
  // file as well.
  EXPECT_EQ(ReadAll(path), expected);
}

// Writing a large grid takes seconds: the busy cursor shows meanwhile, and is
// gone before the message.
TEST_F(Export, TheBusyCursorShowsWhileTheFileIsWritten) {
  QList<int> shapes;
  // The export reads each cell through this function, so it samples the cursor while the work is
  // going on. -1 stands for no override cursor.
  TComputedGrid grid(3, 2, [&](int, int) {
    const QCursor* c = QApplication::overrideCursor();
    shapes.append(c ? int(c->shape()) : -1);
    return QStringLiteral("x");
  });
  for (const bool excel : {true, false}) {
    SCOPED_TRACE(excel ? "Excel" : "CSV");
    shapes.clear();
    prompt->Clear();
    prompt->saveFiles.push_back(folder.File(excel ? "busy.xls" : "busy.csv"));
    excel ? ExportGridToExcel(grid) : ExportGridToCsv(grid);
    // Without this, an export that read no cells would pass the next check with 0 equal to 0.
    ASSERT_FALSE(shapes.isEmpty());
    EXPECT_EQ(shapes.count(int(Qt::WaitCursor)), shapes.size());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_GT(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[1].kind, 4);
  }
}

// An export that lasts over a second shows its progress window; Cancel there
// stops it: the file that stood there stays, and nothing is said.
TEST_F(Export, ALongExportShowsProgressAndCancelWritesNothing) {
  const double scale = tw::TimeScale();
  tw::SetTimeScale(0);  // the window's one second has passed at the first report
  bool clicked = false;
  TComputedGrid grid(20000, 4, [&](int r, int) {
    // Late enough for the export to have reported progress. If the window is not up yet, each
    // later cell looks again until the click has been made.
    if (!clicked && r > 5000) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("dlgExportProgress") || !w->isVisible()) continue;
        if (auto* cancel = w->findChild<QPushButton*>()) {
          // The click is delivered from inside the model's data(), so it reaches the window while
          // the export is still running.
          QTest::mouseClick(cancel, Qt::LeftButton);
          clicked = true;
        }
      }
    }
    return QStringLiteral("cell");
  });
  for (const bool excel : {true, false}) {
    SCOPED_TRACE(excel ? "Excel" : "CSV");
    // The grid and its function serve both passes, so the flag has to be cleared or the second
    // export would run without a click.
    clicked = false;
    prompt->Clear();
    const QString path = folder.File(excel ? "long.xls" : "long.csv");
    const QByteArray old = "the file that stood here";
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(old), old.size());
    }
    prompt->saveFiles.push_back(path);
    excel ? ExportGridToExcel(grid) : ExportGridToCsv(grid);
    // Shows that the progress window did appear; otherwise an unchanged old file would prove
    // nothing about Cancel.
    EXPECT_TRUE(clicked);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    ASSERT_EQ(prompt->shown.size(), 1u);  // the save dialog, and no message
    EXPECT_EQ(prompt->shown[0].what, TShownMessage::SaveFile);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(Names(folder.Path()), (QStringList{"long.csv", "long.xls"}));
  // The scale is global and this fixture does not reset it, so later tests would otherwise run at
  // zero.
  tw::SetTimeScale(scale);
}

TEST_F(Export, ExportingAgainReplacesTheFileAndFollowsALink) {
  const QString path = folder.File("twice.csv");
  // The first file is the longer one, so any of it left behind after the second write would show.
  auto big = Grid({"A"}, {{"a long first text"}, {"and more"}});
  auto small = Grid({"B"}, {});
  ASSERT_TRUE(WriteGridAsCsv(*big, path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  ASSERT_TRUE(WriteGridAsCsv(*small, path));
  EXPECT_EQ(ReadAll(path), "B,\r\n");
  const auto modeBits = [](QFile::Permissions p) {
    // Qt's permission value has one hex digit each for owner, user, group and others. The mask
    // drops the second, which Qt fills in for the current user when it reads a file and which the
    // expected flags lack.
    return p.toInt() & 0x7077;
  };  // not the "user" bits
  EXPECT_EQ(modeBits(QFile::permissions(path)),
            modeBits(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_EQ(WriteGridAsExcel(*big, path), TExportResult::Saved);
  ASSERT_EQ(WriteGridAsExcel(*small, path), TExportResult::Saved);
  // One header cell of one letter: 16 bytes for the outer records and 13 for the cell.
  EXPECT_EQ(ReadAll(path).size(), 16 + 13);

  // Through a symbolic link: the link stays and the file it points to is replaced.
  QDir().mkpath(folder.File("real"));
  const QString target = folder.File("real/target.csv");
  WriteAll(target, "old");
  const QString link = folder.File("link.csv");
  ASSERT_TRUE(QFile::link(target, link));
  const QString dangling = folder.File("dangling.csv");
  // The target does not exist yet, so writing through this link has to create new.csv in the other
  // folder and keep the link.
  ASSERT_TRUE(QFile::link(folder.File("real/new.csv"), dangling));
  ASSERT_TRUE(WriteGridAsCsv(*small, link));
  ASSERT_TRUE(WriteGridAsCsv(*small, dangling));
  for (const QString& l : {link, dangling}) EXPECT_TRUE(QFileInfo(l).isSymLink());
  EXPECT_EQ(ReadAll(target), "B,\r\n");
  EXPECT_EQ(ReadAll(folder.File("real/new.csv")), "B,\r\n");
  // No temporary file may stay beside the targets either, since the links lead the write into this
  // folder.
  EXPECT_EQ(Names(folder.File("real")), (QStringList{"new.csv", "target.csv"}));
}

TEST_F(Export, TheCommandsAskForANameInTheDocumentsFolderAndSayWhereTheFileWent) {
  auto grid = Grid({"A"}, {{"1"}});
  const QString docs = home.File("Documents/");
  struct Case {
    bool excel;
    QString title, filter, name, suffix, saved;
  } cases[] = {
      {true, "Export to Excel file ...", "Excel File (*.xls)", "ExportFile.xls", "xls",
       "Excel file saved to\r\n"},
      {false, "Export to CSV file ...", "Comma Separated Values (*.csv)", "ExportFile.csv", "csv",
       "CSV file saved to\r\n"},
  };
  for (const auto& c : cases) {
    // Cancelled: nothing happens.
    prompt->Clear();
    // No path is queued, so the prompt answers the dialog with Cancel.
    c.excel ? ExportGridToExcel(*grid) : ExportGridToCsv(*grid);
    ASSERT_EQ(prompt->fileDialogs.size(), 1u);
    const TFileDialogSpec& d = prompt->fileDialogs[0];
    EXPECT_EQ(d.title, c.title);
    EXPECT_EQ(d.filter, c.filter);
    EXPECT_EQ(d.fileName, c.name);
    EXPECT_EQ(d.defaultSuffix, c.suffix);
    EXPECT_EQ(d.folder, docs);
    EXPECT_TRUE(d.confirmOverwrite);
    EXPECT_EQ(prompt->shown.size(), 1u);  // the dialog only
    EXPECT_FALSE(QFileInfo::exists(docs + c.name));

    prompt->Clear();
    const QString path = docs + c.name;
    prompt->saveFiles.push_back(path);
    c.excel ? ExportGridToExcel(*grid) : ExportGridToCsv(*grid);
    ASSERT_EQ(prompt->shown.size(), 3u);  // the save dialog, the message, its dialog
    EXPECT_EQ(prompt->shown[1].what, TShownMessage::Message);
    EXPECT_EQ(prompt->shown[1].kind, 4);
    EXPECT_EQ(prompt->shown[1].text, c.saved + path);
    EXPECT_EQ(prompt->shown[2].icon, TIconKind::Information);
    EXPECT_TRUE(QFileInfo(path).isFile());
  }
  // Without a documents folder the dialog starts where it likes.
  QDir(docs).removeRecursively();
  prompt->Clear();
  ExportGridToCsv(*grid);
  ASSERT_EQ(prompt->fileDialogs.size(), 1u);
  EXPECT_TRUE(prompt->fileDialogs[0].folder.isEmpty());
}

TEST_F(Export, ThePopupMenuExportsTheViewsModel) {
  // The second row must stay out of the exports: the function passed to Install() reports one row
  // of data, while the model has two.
  auto grid = Grid({"A", "B"}, {{"1", "2"}, {"", "placeholder"}});
  QTableView view;
  view.setModel(grid.get());
  TExportMenu* menu = TExportMenu::Install(&view, [] { return 1; });
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_EQ(menu->objectName(), "ExportMenu");
  QStringList texts;
  for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(texts, (QStringList{"Export to Excel...", "-", "Export to CSV..."}));
  EXPECT_EQ(menu->ExporttoExcel1->objectName(), "ExporttoExcel1");
  EXPECT_EQ(menu->ExporttoCSV1->objectName(), "ExporttoCSV1");

  // A right click over a cell, then over the header, opens the menu there.
  for (QWidget* where : {view.viewport(), view.horizontalHeader()->viewport()}) {
    const QPoint at(20, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, where->mapToGlobal(at));
    QApplication::sendEvent(where, &click);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->pos(), where->mapToGlobal(at));
    // Closed again so that the next wait sees a new opening and not this one.
    menu->hide();
  }

  const QString path = folder.File("menu.csv");
  prompt->saveFiles.push_back(path);
  const QPoint at(20, 30);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &click);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
  // Down twice (past the separator) and Enter: "Export to CSV...".
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path); }));
  EXPECT_EQ(ReadAll(path), "A,B,\r\n1,2,\r\n");  // only the row the view says holds data
  EXPECT_EQ(prompt->fileDialogs.at(0).title, "Export to CSV file ...");

  prompt->saveFiles.push_back(folder.File("menu.xls"));
  // trigger() runs the whole export before it returns, so the file can be read straight away.
  menu->ExporttoExcel1->trigger();
  bool ok = false;
  // Two columns with the header and one data row each.
  EXPECT_EQ(ReadXlsCells(ReadAll(folder.File("menu.xls")), &ok).size(), 4u);
  EXPECT_TRUE(ok);

  // A locked grid offers no menu.
  view.setEnabled(false);
  QContextMenuEvent locked(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &locked);
  // Gives a menu that opens with a delay the time to appear before the check.
  QTest::qWait(20);
  EXPECT_FALSE(menu->isVisible());
}

}  // namespace

// The same by keyboard: Escape in the progress window cancels as its button does.
TEST_F(Export, EscapeInTheProgressWindowCancels) {
  const double scale = tw::TimeScale();
  tw::SetTimeScale(0);
  bool pressed = false;
  TComputedGrid grid(20000, 4, [&](int r, int) {
    if (!pressed && r > 5000) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("dlgExportProgress") || !w->isVisible()) continue;
        QWidget* focus = QApplication::focusWidget();
        // A real key press goes to the focused widget, so that one is used if it belongs to the
        // progress window, and the window itself if not.
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_Escape);
        pressed = true;
      }
    }
    return QStringLiteral("cell");
  });
  const QString path = folder.File("escaped.csv");
  prompt->saveFiles.push_back(path);
  ExportGridToCsv(grid);
  EXPECT_TRUE(pressed);
  // No file stood here before, so a cancelled export must not leave even a partial one.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(prompt->shown.size(), 1u);  // the save dialog, and no message
  tw::SetTimeScale(scale);
}
