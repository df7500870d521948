/*
 * Lets the user read an OFX, QFX or CSV bank statement, link each statement in it to an account of
 * the book, tick the wanted rows and store them. The import window's grids are a view of m_import:
 * FillStatements, FillRows and ShowBalance copy from it, while ticks and account choices are
 * written back to it, and Process works from that state and not from the grids. Calls that read or
 * store run between SetRunning(true) and SetRunning(false) with a progress callback, and the
 * handlers test Processing() because the window keeps answering meanwhile. The CSV window works
 * out a mapping from its boxes, tries it on the file's bytes and changes nothing in m_import; its
 * caller fetches Mapping() and Name() after OK. In both windows m_filling marks changes made by
 * code, so that they are not taken for the user's.
 */
#include "tools/ustatementform.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace tw::ui;

namespace {

const QString kProblem = QStringLiteral("Problem with import");
// OpenFile shows this text and CheckTick compares the label with it, so both must use this one
// constant.
const QString kChecking = QStringLiteral("The OFX reader is checking the file.");

void ShowProblem(const QString& message, const QString& detail) {
  ShowMessageDialog(kProblem, message, detail, TIconKind::Warning, QStringLiteral("OK"), QString(),
                    QString());
}

// The length is passed along, so a zero byte inside the text does not cut it short.
QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
// A day that does not exist gives an invalid QDate and so an empty text.
QString DayText(const TQifDate& d) {
  return QDate(d.year, d.month, d.day).toString(QStringLiteral("dd/MM/yyyy"));
}
// The number of decimals is asked for at each call, so amounts follow the data module's current
// value.
QString AmountText(Money m) { return m.Format(TMyDataModule::CurrentDigits()); }

// Builds a grid without rows whose cells cannot be edited as text. The tick column of the rows
// grid still works, since a check box depends on its item's flags and not on the edit triggers.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const QStringList& headers) {
  auto* g = Named(new QTableWidget(0, static_cast<int>(headers.size()), parent), name);
  g->setHorizontalHeaderLabels(headers);
  g->verticalHeader()->setVisible(false);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// The flags leave out editing and ticking, which a new QTableWidgetItem would otherwise allow.
QTableWidgetItem* Cell(const QString& text,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(align);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// Column choices: "(none)" then "1: Date", "2: Payee", ... from the header.
void FillColumnCombo(QComboBox* c, const std::vector<std::string>& header, int count, bool none) {
  // Remembers the chosen column by its number, not by its place in the list, because "(none)"
  // shifts the places by one. A box that is still empty gives -2, which no entry carries, so the
  // first entry is taken below.
  const int chosen = c->currentData().isValid() ? c->currentData().toInt() : -2;
  c->clear();
  if (none) c->addItem(QStringLiteral("(none)"), -1);
  for (int i = 0; i < count; ++i) {
    // A row can have more columns than the header names; those get their number alone. The column
    // at index 2 with the title "Payee" becomes "3: Payee" and keeps 2 as its data.
    const QString title = i < static_cast<int>(header.size())
                              ? FromUtf8(header[static_cast<size_t>(i)]).simplified()
                              : QString();
    c->addItem(title.isEmpty() ? QString::number(i + 1)
                               : QStringLiteral("%1: %2").arg(i + 1).arg(title.left(30)),
               i);
  }
  // If the earlier column is gone, the choice falls back to the first entry: "(none)" where the
  // box has it, else the first column.
  const int at = c->findData(chosen);
  c->setCurrentIndex(at >= 0 ? at : 0);
}

// An empty box must give -1, "no column". Converting its invalid data directly would give 0, which
// is the first column. This matters while the window is built, when FillColumns calls Mapping()
// before the column boxes have entries.
int ColumnOf(const QComboBox* c) {
  return c->currentData().isValid() ? c->currentData().toInt() : -1;
}

// A value the box does not offer leaves the current choice as it is.
void Choose(QComboBox* c, const QVariant& data) {
  const int at = c->findData(data);
  if (at >= 0) c->setCurrentIndex(at);
}

}  // namespace

// ---------------------------------------------------------------- TfrmCsvMapping

TfrmCsvMapping::TfrmCsvMapping(const QByteArray& bytes, const TCsvMapping& mapping,
                               const QString& name, int currentYear, QWidget* parent)
    : QDialog(parent), m_bytes(bytes), m_currentYear(currentYear) {
  setObjectName(QStringLiteral("frmCsvMapping"));
  setWindowTitle(QStringLiteral("CSV mapping"));
  setModal(true);
  cmbName =
      Named(new QComboBox(this), "cmbName", "The mapping is saved under this name with the import");
  cmbName->setEditable(true);
  // The saved names are only a convenience here: if they cannot be read, the list stays empty and
  // a name can still be typed.
  try {
    cmbName->addItems(TStatementImport::MappingNames());
  } catch (const std::exception&) {
  }
  // Must follow addItems, because filling an empty box makes its first entry current and would
  // replace this name.
  cmbName->setCurrentText(name);
  cmbDelimiter = Named(new QComboBox(this), "cmbDelimiter");
  // The entries carry the character's code as an int, since Show looks them up with
  // int(m.delimiter) and Mapping() casts them back to char. Tab, for example, is stored as 9 and
  // comes back as '\t'. The two separator boxes below work the same way.
  cmbDelimiter->addItem(QStringLiteral("Comma ,"), QVariant(int(',')));
  cmbDelimiter->addItem(QStringLiteral("Semicolon ;"), QVariant(int(';')));
  cmbDelimiter->addItem(QStringLiteral("Tab"), QVariant(int('\t')));
  cmbDelimiter->addItem(QStringLiteral("Bar |"), QVariant(int('|')));
  cmbEncoding = Named(new QComboBox(this), "cmbEncoding");
  // Show and Mapping() go by the position in this box, not by the data: UTF-8 has to stay first
  // and Windows Western second.
  cmbEncoding->addItem(QStringLiteral("UTF-8"), 0);
  cmbEncoding->addItem(QStringLiteral("Windows Western (1252)"), 1);
  spnSkip = Named(new QSpinBox(this), "spnSkip");
  spnSkip->setRange(0, 1000);
  chkHeader =
      Named(new QCheckBox(QStringLiteral("The first row names the columns"), this), "chkHeader");
  cmbDate = Named(new QComboBox(this), "cmbDate");
  cmbPayee = Named(new QComboBox(this), "cmbPayee");
  cmbNote = Named(new QComboBox(this), "cmbNote");
  cmbAmount =
      Named(new QComboBox(this), "cmbAmount", "One column with negative amounts for money out");
  cmbDebit =
      Named(new QComboBox(this), "cmbDebit", "Money out, when the file has separate columns");
  cmbCredit =
      Named(new QComboBox(this), "cmbCredit", "Money in, when the file has separate columns");
  cmbDecimal = Named(new QComboBox(this), "cmbDecimal");
  cmbDecimal->addItem(QStringLiteral("."), QVariant(int('.')));
  cmbDecimal->addItem(QStringLiteral(","), QVariant(int(',')));
  cmbThousands = Named(new QComboBox(this), "cmbThousands");
  // No thousands separator is the code 0, which Mapping() turns into a zero char.
  cmbThousands->addItem(QStringLiteral("(none)"), 0);
  cmbThousands->addItem(QStringLiteral(","), QVariant(int(',')));
  cmbThousands->addItem(QStringLiteral("."), QVariant(int('.')));
  cmbThousands->addItem(QStringLiteral("space"), QVariant(int(' ')));
  cmbThousands->addItem(QStringLiteral("'"), QVariant(int('\'')));
  cmbDateFormat = Named(new QComboBox(this), "cmbDateFormat");
  for (const std::string& f : CsvDateFormats()) cmbDateFormat->addItem(FromUtf8(f), FromUtf8(f));
  grdPreview = MakeGrid(this, "grdPreview", {});
  grdPreview->setMinimumSize(560, 180);
  lblProblem = Named(new QLabel(this), "lblProblem");
  lblProblem->setWordWrap(true);
  btnOK = MakeButton(this, "btnOK", QStringLiteral("OK"),
                     QStringLiteral("Read the file with this mapping"));
  btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"),
                         QStringLiteral("Keep the mapping as it was"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name"), cmbName);
  form->addRow(QStringLiteral("Delimiter"), cmbDelimiter);
  form->addRow(QStringLiteral("Encoding"), cmbEncoding);
  form->addRow(QStringLiteral("Lines to skip"), spnSkip);
  form->addRow(QString(), chkHeader);
  form->addRow(QStringLiteral("Date"), cmbDate);
  form->addRow(QStringLiteral("Payee"), cmbPayee);
  form->addRow(QStringLiteral("Note"), cmbNote);
  form->addRow(QStringLiteral("Amount"), cmbAmount);
  form->addRow(QStringLiteral("Debit"), cmbDebit);
  form->addRow(QStringLiteral("Credit"), cmbCredit);
  form->addRow(QStringLiteral("Decimal separator"), cmbDecimal);
  form->addRow(QStringLiteral("Thousands separator"), cmbThousands);
  form->addRow(QStringLiteral("Date format"), cmbDateFormat);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* right = new QVBoxLayout;
  right->addWidget(grdPreview, 1);
  right->addWidget(lblProblem);
  auto* top = new QHBoxLayout;
  top->addLayout(form);
  top->addLayout(right, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top, 1);
  main->addLayout(buttons);

  // Runs once all boxes exist and before they are connected, so the first fill does not set off a
  // preview for each box; Show makes one preview itself at its end.
  Show(mapping);
  for (QComboBox* c : {cmbDelimiter, cmbEncoding, cmbDate, cmbPayee, cmbNote, cmbAmount, cmbDebit,
                       cmbCredit, cmbDecimal, cmbThousands, cmbDateFormat})
    connect(c, &QComboBox::currentIndexChanged, this,
            [this] { ReportErrors([this] { UpdatePreview(); }); });
  connect(spnSkip, &QSpinBox::valueChanged, this,
          [this] { ReportErrors([this] { UpdatePreview(); }); });
  connect(chkHeader, &QCheckBox::toggled, this,
          [this] { ReportErrors([this] { UpdatePreview(); }); });
  // Uses activated and not currentIndexChanged, so a saved mapping is loaded when the user picks a
  // name, even the one already shown, and not when code sets the box.
  connect(cmbName, &QComboBox::activated, this,
          [this] { ReportErrors([this] { cmbNameChange(); }); });
  ConnectReported(btnOK, this, &TfrmCsvMapping::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The form's labels name their boxes; the preview is named and Tab leaves it.
  grdPreview->setAccessibleName(QStringLiteral("Preview"));
  grdPreview->setTabKeyNavigation(false);
}

// Refills the column boxes with `count` entries, titled from the file's first row when the mapping
// says it is a header. The row is split by what the delimiter, encoding and skip boxes say now, so
// these must be set before the call. The caller must also have set m_filling, because clearing and
// filling the boxes emits the signals that lead to UpdatePreview.
void TfrmCsvMapping::FillColumns(int count) {
  const TCsvMapping m = Mapping();
  const auto first =
      CsvPreview(std::string_view(m_bytes.constData(), static_cast<size_t>(m_bytes.size())), m, 1);
  const std::vector<std::string> header =
      m.header && !first.empty() ? first[0] : std::vector<std::string>();
  // Date and payee have no "(none)": a mapping made in this window names a column for both. The
  // other four can be left out.
  FillColumnCombo(cmbDate, header, count, false);
  FillColumnCombo(cmbPayee, header, count, false);
  for (QComboBox* c : {cmbNote, cmbAmount, cmbDebit, cmbCredit})
    FillColumnCombo(c, header, count, true);
}

// Puts a mapping into the boxes. The order matters: the general settings go first, because
// FillColumns reads them back through Mapping() to split the header row, and the columns can be
// chosen only after their boxes have entries. m_filling holds back the preview until all boxes
// agree, and then it is made once.
void TfrmCsvMapping::Show(const TCsvMapping& m) {
  m_filling = true;
  Choose(cmbDelimiter, int(m.delimiter));
  cmbEncoding->setCurrentIndex(m.encoding == TCsvEncoding::Utf8 ? 0 : 1);
  spnSkip->setValue(m.skipLines);
  chkHeader->setChecked(m.header);
  Choose(cmbDecimal, int(m.decimal));
  Choose(cmbThousands, int(m.thousands));
  Choose(cmbDateFormat, FromUtf8(m.dateFormat));
  const auto rows =
      CsvPreview(std::string_view(m_bytes.constData(), static_cast<size_t>(m_bytes.size())), m, 20);
  int count = 0;
  for (const auto& r : rows) count = std::max(count, static_cast<int>(r.size()));
  count = std::max({count, m.dateColumn + 1, m.payeeColumn + 1, m.noteColumn + 1,
                    m.amountColumn + 1, m.debitColumn + 1, m.creditColumn + 1});
  FillColumns(count);
  Choose(cmbDate, m.dateColumn);
  Choose(cmbPayee, m.payeeColumn);
  Choose(cmbNote, m.noteColumn);
  Choose(cmbAmount, m.amountColumn);
  Choose(cmbDebit, m.debitColumn);
  Choose(cmbCredit, m.creditColumn);
  m_filling = false;
  UpdatePreview();
}

// Builds the mapping from the boxes as they stand, without checking that the file can be read with
// it; UpdatePreview and btnOKClick do that through ReadCsv.
TCsvMapping TfrmCsvMapping::Mapping() const {
  TCsvMapping m;
  m.delimiter = static_cast<char>(cmbDelimiter->currentData().toInt());
  m.encoding = cmbEncoding->currentIndex() == 1 ? TCsvEncoding::Windows1252 : TCsvEncoding::Utf8;
  m.skipLines = spnSkip->value();
  m.header = chkHeader->isChecked();
  m.dateColumn = ColumnOf(cmbDate);
  m.payeeColumn = ColumnOf(cmbPayee);
  m.noteColumn = ColumnOf(cmbNote);
  m.amountColumn = ColumnOf(cmbAmount);
  // An amount column wins over separate debit and credit columns. With Amount on column 2, Debit
  // on 3 and Credit on 4 the result is 2, -1 and -1, although the boxes go on showing 3 and 4.
  m.debitColumn = m.amountColumn >= 0 ? -1 : ColumnOf(cmbDebit);
  m.creditColumn = m.amountColumn >= 0 ? -1 : ColumnOf(cmbCredit);
  m.decimal = static_cast<char>(cmbDecimal->currentData().toInt());
  m.thousands = static_cast<char>(cmbThousands->currentData().toInt());
  m.dateFormat = cmbDateFormat->currentData().toString().toStdString();
  return m;
}

QString TfrmCsvMapping::Name() const { return cmbName->currentText().trimmed(); }

// Redraws the preview from the first rows, then reads the whole file with the same mapping, so a
// bad row far below the preview still shows up in lblProblem while the user is choosing.
void TfrmCsvMapping::UpdatePreview() {
  if (m_filling) return;
  const TCsvMapping m = Mapping();
  const std::string_view view(m_bytes.constData(), static_cast<size_t>(m_bytes.size()));
  const auto rows = CsvPreview(view, m, 21);
  int count = 0;
  for (const auto& r : rows) count = std::max(count, static_cast<int>(r.size()));
  // The date box has no "(none)" entry, so its length is the number of columns the boxes were last
  // filled for. They are refilled only when that number changes: if a comma gave 5 columns and a
  // semicolon gives 1, the boxes shrink to one column.
  if (count != std::max(0, cmbDate->count())) {
    // Refilling the boxes emits their change signals, which would call this method again from
    // within itself.
    m_filling = true;
    FillColumns(count);
    m_filling = false;
  }
  // Rows can differ in length, and a short one leaves its last cells unset. Without this clearing,
  // text from the earlier mapping would remain in them.
  grdPreview->clear();
  grdPreview->setColumnCount(count);
  grdPreview->setRowCount(static_cast<int>(rows.size()));
  QStringList headers;
  // Entry c of the date box is column c, so its texts serve as the grid's headers as well.
  for (int c = 0; c < count; ++c) headers << cmbDate->itemText(c);
  grdPreview->setHorizontalHeaderLabels(headers);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<size_t>(r)].size()); ++c)
      grdPreview->setItem(
          r, c, Cell(FromUtf8(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]).simplified()));
  const TStatementReadResult read = ReadCsv(view, m, m_currentYear);
  lblProblem->setText(read.file
                          ? QStringLiteral("Rows: %1").arg(read.file->statements[0].rows.size())
                          : FromUtf8(read.error));
}

// A name without a saved mapping changes nothing, so the current choices can be kept under a new
// name.
void TfrmCsvMapping::cmbNameChange() {
  if (const auto saved = TStatementImport::SavedMapping(cmbName->currentText())) Show(*saved);
}

void TfrmCsvMapping::btnOKClick() {
  // Refused while a row cannot be read: the window stays with what was chosen.
  const std::string_view view(m_bytes.constData(), static_cast<size_t>(m_bytes.size()));
  // Reads with the boxes as they are now and not by what lblProblem last said. The result is used
  // only for this test: the caller reads the file again through SetMapping.
  const TStatementReadResult read = ReadCsv(view, Mapping(), m_currentYear);
  if (!read.file) {
    lblProblem->setText(FromUtf8(read.error));
    ShowProblem(QStringLiteral("The file cannot be read with this mapping."), FromUtf8(read.error));
    return;
  }
  accept();
}

// ---------------------------------------------------------------- TfrmStatementImport

TfrmStatementImport::TfrmStatementImport(std::function<bool()> editing,
                                         std::function<void(std::int32_t, const QDate&)> showMonth,
                                         QWidget* parent)
    : QDialog(parent), m_editing(std::move(editing)), m_showMonth(std::move(showMonth)) {
  setObjectName(QStringLiteral("frmStatementImport"));
  setWindowTitle(QStringLiteral("Import Bank Statement"));
  setModal(true);

  edtFile = Named(new QLineEdit(this), "edtFile");
  edtFile->setReadOnly(true);
  edtFile->setMinimumWidth(360);
  btnBrowse = MakeButton(this, "btnBrowse", QStringLiteral("Browse..."),
                         QStringLiteral("Choose an OFX, QFX or CSV file"));
  btnMapping = MakeButton(this, "btnMapping", QStringLiteral("CSV mapping..."),
                          QStringLiteral("Which column of the CSV file holds what"));
  // Stays off until a CSV file is loaded; SetRunning decides it again after each read.
  btnMapping->setEnabled(false);
  grdStatements = MakeGrid(
      this, "grdStatements",
      {QStringLiteral("Bank account"), QStringLiteral("Type"), QStringLiteral("Currency"),
       QStringLiteral("Period"), QStringLiteral("Ledger balance"), QStringLiteral("Book account")});
  grdStatements->setMinimumHeight(90);
  grdRows = MakeGrid(this, "grdRows",
                     {QString(), QStringLiteral("Date"), QStringLiteral("Payee"),
                      QStringLiteral("Note"), QStringLiteral("Amount"), QStringLiteral("State")});
  grdRows->setMinimumSize(640, 220);
  lblBalance = Named(new QLabel(this), "lblBalance");
  lblBalance->setWordWrap(true);
  btnImport = MakeButton(this, "btnImport", QStringLiteral("&Import"),
                         QStringLiteral("Store the ticked rows"));
  btnImport->setEnabled(false);
  btnClose =
      MakeButton(this, "btnClose", QStringLiteral("&Close"), QStringLiteral("Close this window"));
  btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"),
                         QStringLiteral("Stop the import; nothing of the file is stored"));
  btnCancel->setVisible(false);
  ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setVisible(false);
  lblResult = Named(new QLabel(this), "lblResult");
  lblResult->setWordWrap(true);

  auto* file = new QHBoxLayout;
  file->addWidget(new QLabel(QStringLiteral("File:"), this));
  file->addWidget(edtFile, 1);
  file->addWidget(btnBrowse);
  file->addWidget(btnMapping);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ProgressBar1, 1);
  buttons->addWidget(lblResult, 1);
  buttons->addWidget(btnImport);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnClose);
  auto* main = new QVBoxLayout(this);
  main->addLayout(file);
  main->addWidget(grdStatements);
  main->addWidget(grdRows, 1);
  main->addWidget(lblBalance);
  main->addLayout(buttons);

  ConnectReported(btnBrowse, this, &TfrmStatementImport::btnBrowseClick);
  ConnectReported(btnMapping, this, &TfrmStatementImport::btnMappingClick);
  ConnectReported(btnImport, this, &TfrmStatementImport::btnImportClick);
  ConnectReported(btnClose, this, &TfrmStatementImport::btnCloseClick);
  // Comes after the bar and the Cancel button, which it is given to work with.
  m_progress = std::make_unique<TProgressCancel>(ProgressBar1, btnCancel);
  m_checkTimer = new QTimer(this);
  // Only sets the pace, ten looks a second. OpenFile starts the timer when a check is still
  // running, and CheckTick stops it once the check has ended.
  m_checkTimer->setInterval(100);
  connect(m_checkTimer, &QTimer::timeout, this, [this] { ReportErrors([this] { CheckTick(); }); });
  connect(grdStatements, &QTableWidget::currentCellChanged, this,
          [this] { ReportErrors([this] { FillRows(); }); });
  // Ticks go straight into m_import. FillRows also triggers this signal when it places its items,
  // hence the test of m_filling. The grid row is passed as the row's index in the statement, so
  // the grid must keep the statement's order; sorting it would tick the wrong rows.
  connect(grdRows, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (m_filling || item->column() != 0 || Processing()) return;
    m_import.SetTicked(CurrentStatement(), item->row(), item->checkState() == Qt::Checked);
  });

  // For a screen reader and the keyboard: names where no label stands beside
  // a control, the tick column's header, and Tab leaves the grids (the arrow
  // keys move in them, Space ticks a row).
  edtFile->setAccessibleName(QStringLiteral("File"));
  grdStatements->setAccessibleName(QStringLiteral("Statements"));
  grdRows->setAccessibleName(QStringLiteral("Statement rows"));
  if (QTableWidgetItem* tick = grdRows->horizontalHeaderItem(0))
    tick->setData(Qt::AccessibleTextRole, QStringLiteral("Import"));
  for (QTableWidget* g : {grdStatements, grdRows}) g->setTabKeyNavigation(false);
}

TfrmStatementImport::~TfrmStatementImport() = default;

// Returns Imported() and not the result of exec(), because Close accepts the window even when
// nothing has been stored.
bool TfrmStatementImport::Execute(std::function<bool()> editing,
                                  std::function<void(std::int32_t, const QDate&)> showMonth,
                                  QWidget* parent) {
  TfrmStatementImport dialog(std::move(editing), std::move(showMonth), parent);
  dialog.exec();
  return dialog.Imported();
}

// The grid row is the statement's index. When no cell is current the first statement counts as
// chosen, and -1 means that there is none, so callers must be ready for -1.
int TfrmStatementImport::CurrentStatement() const {
  const int row = grdStatements->currentRow();
  return row >= 0 ? row : (m_import.StatementCount() > 0 ? 0 : -1);
}

void TfrmStatementImport::btnBrowseClick() {
  if (Processing()) return;
  // An empty m_editing means that nobody can be asked, and the import goes ahead.
  if (m_editing && m_editing()) {
    ShowUserMessage(
        QStringLiteral("You must cancel an editing of transactions before importing a file"),
        TMessageKind::BarError);
    return;
  }
  TFileDialogSpec ask;
  ask.title = QStringLiteral("Open a bank statement to import");
  // The folder is only a starting point for the dialog; failing to find it must not stop the user
  // from choosing a file.
  try {
    const QString documents = DocumentsFolder();
    if (!documents.isEmpty() && QDir(documents).exists()) ask.folder = documents;
  } catch (const std::exception&) {
  }
  ask.filter =
      QStringLiteral("Bank statements (*.ofx *.OFX *.qfx *.QFX *.csv *.CSV);;All files (*)");
  ask.confirmOverwrite = false;
  const QString name = UserPrompt().GetOpenFileName(ask);
  if (name.isEmpty()) return;
  OpenFile(name);
}

// Loads the file and shows what it holds. True means that the reading succeeded, not that the file
// is finally accepted: the OFX reader's check may still be running then, and CheckTick can empty
// the window later if it fails.
bool TfrmStatementImport::OpenFile(const QString& path) {
  if (Processing()) return false;
  edtFile->setText(QDir::toNativeSeparators(path));
  lblResult->clear();
  // The grids are emptied first: they show nothing of the earlier file while
  // the window answers during the reading.
  m_import.Clear();
  FillStatements();
  SetRunning(true);
  m_progress->Start(kReadProgressTotal);
  const bool read = m_import.LoadFile(path, m_progress->Callback());
  SetRunning(false);
  btnMapping->setEnabled(m_import.CsvLoaded());
  FillStatements();
  // A cancelled reading is told apart from a failed one first; otherwise the user's own cancel
  // would be reported as a problem with the file.
  if (ShowCancelledReading()) return false;
  if (!read) {
    ShowProblem(QStringLiteral("The file cannot be imported."), m_import.Error());
    lblResult->setText(m_import.Error());
  } else if (m_import.CheckStatus() == TStatementImport::TCheckStatus::Running) {
    lblResult->setText(kChecking);
    m_checkTimer->start();
  }
  return read;
}

// Polls the check that goes on after OpenFile has returned. While it runs the timer keeps going;
// each other state stops it.
void TfrmStatementImport::CheckTick() {
  if (Processing()) return;  // Import waits for the check itself
  switch (m_import.CheckStatus()) {
    case TStatementImport::TCheckStatus::Running:
      return;
    case TStatementImport::TCheckStatus::Failed:
      // Stopped before the message appears, so that no later tick can report the same failure
      // while the message is open.
      m_checkTimer->stop();
      FillStatements();
      btnMapping->setEnabled(false);
      lblResult->setText(m_import.Error());
      ShowProblem(QStringLiteral("The file cannot be imported."), m_import.Error());
      return;
    case TStatementImport::TCheckStatus::Passed:
      // The check may have altered rows already on show, so the grid is copied from m_import
      // again.
      if (m_import.CheckChangedRows()) FillRows();
      break;
    case TStatementImport::TCheckStatus::None:
      break;
  }
  m_checkTimer->stop();
  // Clears only the "checking" text. If an import or a change of mapping has written its own
  // result meanwhile, that stays.
  if (lblResult->text() == kChecking) lblResult->clear();
}

// Rebuilds the upper grid and, through FillRows, the lower one and the balance. It makes the first
// statement current, so an earlier selection is not kept. With nothing loaded it empties both
// grids, which is how a refused or cancelled file disappears from the window.
void TfrmStatementImport::FillStatements() {
  m_filling = true;
  grdStatements->setRowCount(m_import.StatementCount());
  QStringList accounts = ItemNames(NameTables::Accounts);
  std::stable_sort(accounts.begin(), accounts.end(),
                   [](const QString& a, const QString& b) { return CompareNames(a, b) < 0; });
  for (int i = 0; i < m_import.StatementCount(); ++i) {
    const TStatement& s = m_import.Statement(i);
    const bool csv = m_import.IsCsv();
    // A CSV statement is shown under its file's name, others under the masked form of the account
    // number.
    grdStatements->setItem(
        i, 0,
        Cell(csv ? QFileInfo(m_import.FileName()).fileName() : FromUtf8(s.MaskedAccountId())));
    grdStatements->setItem(i, 1, Cell(FromUtf8(s.accountType)));
    grdStatements->setItem(i, 2, Cell(FromUtf8(s.currency)));
    grdStatements->setItem(
        i, 3,
        Cell(s.start && s.end ? DayText(*s.start) + QStringLiteral(" - ") + DayText(*s.end)
                              : QString()));
    // Blank when the statement gives no ledger balance; the day is added only when it is known.
    grdStatements->setItem(
        i, 4,
        Cell(s.ledgerBalance
                 ? AmountText(*s.ledgerBalance) +
                       (s.ledgerDate ? QStringLiteral(" on ") + DayText(*s.ledgerDate) : QString())
                 : QString(),
             Qt::AlignRight | Qt::AlignVCenter));
    auto* choose = new QComboBox(grdStatements);
    choose->setObjectName(QStringLiteral("cmbBookAccount%1").arg(i));
    choose->setAccessibleName(QStringLiteral("Book account"));
    // The blank entry with -1 stands for "no account chosen". It is also what shows when
    // m_import.Account(i) is not among the accounts listed.
    choose->addItem(QString(), -1);
    for (const QString& a : accounts) choose->addItem(a, IdByName(NameTables::Accounts, a));
    const int at = choose->findData(m_import.Account(i));
    choose->setCurrentIndex(at >= 0 ? at : 0);
    // Connected after the current account is set, so that showing it does not count as a choice.
    // The statement's index is captured by value, because i is gone when the signal comes.
    connect(choose, &QComboBox::currentIndexChanged, this,
            [this, i](int index) { ReportErrors([this, i, index] { AccountChosen(i, index); }); });
    // The grid takes ownership of the box and disposes of the one that stood there before. A
    // refill must therefore not run inside such a box's own signal; AccountChosen queues it for
    // this reason.
    grdStatements->setCellWidget(i, 5, choose);
  }
  grdStatements->resizeColumnsToContents();
  m_filling = false;
  if (m_import.StatementCount() > 0) grdStatements->setCurrentCell(0, 0);
  // Called in any case: setCurrentCell leads to FillRows only when the current cell changes, and
  // with no statements it is not called at all.
  FillRows();
}

// Shared by the methods that read a file. True means that the cancel has been reported and the
// caller should stop; false means that the reading ran to its end, well or badly.
bool TfrmStatementImport::ShowCancelledReading() {
  if (!m_import.ReadCancelled()) return false;
  btnMapping->setEnabled(false);
  lblResult->setText(m_import.Error());
  ShowUserMessage(m_import.Error(), TMessageKind::Information);
  return true;
}

void TfrmStatementImport::AccountChosen(int statement, int index) {
  if (m_filling || Processing()) return;
  auto* choose = qobject_cast<QComboBox*>(grdStatements->cellWidget(statement, 5));
  if (!choose) return;
  // Choosing an account can bring in another CSV mapping and read the file anew, which is why this
  // runs with progress and Cancel. The name is kept to tell afterwards whether the mapping
  // changed.
  const QString mapping = m_import.MappingName();
  SetRunning(true);
  m_progress->Start(kReadProgressTotal);
  m_import.SetAccount(statement, choose->itemData(index).toInt(), m_progress->Callback());
  SetRunning(false);
  if (ShowCancelledReading()) {
    // The reading left nothing loaded; the grid is refilled once the
    // account box that called here has finished its signal.
    QMetaObject::invokeMethod(
        this, [this] { FillStatements(); }, Qt::QueuedConnection);
    return;
  }
  if (m_import.MappingName() != mapping)
    lblResult->setText(QStringLiteral("Mapping: %1").arg(m_import.MappingName()));
  // A box can be changed in a statement other than the current one; the rows on show are then not
  // affected.
  if (statement == CurrentStatement()) FillRows();
}

// Joins two lists by index: the statement's rows give date, texts and amount, and m_import.Rows(s)
// gives tick and state for the same row. Both must have the same length and order. Since ticks are
// taken from m_import, refilling the grid does not lose them.
void TfrmStatementImport::FillRows() {
  m_filling = true;
  const int s = CurrentStatement();
  const int count = s >= 0 && s < m_import.StatementCount()
                        ? static_cast<int>(m_import.Statement(s).rows.size())
                        : 0;
  grdRows->setRowCount(count);
  for (int r = 0; r < count; ++r) {
    const TStatementRow& row = m_import.Statement(s).rows[static_cast<size_t>(r)];
    const TStatementPreviewRow& p = m_import.Rows(s)[static_cast<size_t>(r)];
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    tick->setCheckState(p.ticked ? Qt::Checked : Qt::Unchecked);
    grdRows->setItem(r, 0, tick);
    grdRows->setItem(r, 1, Cell(DayText(row.date)));
    grdRows->setItem(r, 2, Cell(FromUtf8(row.payee)));
    grdRows->setItem(r, 3, Cell(FromUtf8(row.note)));
    grdRows->setItem(r, 4, Cell(AmountText(row.amount), Qt::AlignRight | Qt::AlignVCenter));
    grdRows->setItem(r, 5, Cell(StatementRowStateText(p.state)));
  }
  grdRows->resizeColumnsToContents();
  m_filling = false;
  btnImport->setEnabled(m_import.Loaded() && !Processing());
  ShowBalance();
}

void TfrmStatementImport::ShowBalance() {
  const int s = CurrentStatement();
  // Also called with -1 when no statement is loaded; the label is then cleared if no balance is
  // available.
  const TStatementBalance b = m_import.Balance(s);
  if (!b.available) {
    lblBalance->clear();
    return;
  }
  QString text = QStringLiteral("Ledger balance on %1: %2. Balance in the book on that day: %3.")
                     .arg(b.date.toString(QStringLiteral("dd/MM/yyyy")), AmountText(b.ledger),
                          AmountText(b.book));
  // The difference is ledger minus book: 120.00 against 100.00 gives 20.00, and a book that holds
  // more than the bank says gives a negative amount.
  if (b.Differs()) text += QStringLiteral(" They differ by %1.").arg(AmountText(b.ledger - b.book));
  lblBalance->setText(text);
}

void TfrmStatementImport::btnMappingClick() {
  if (Processing() || !m_import.CsvLoaded()) return;
  TfrmCsvMapping dialog(m_import.Bytes(), m_import.Mapping(), m_import.MappingName(),
                        QDate::currentDate().year(), this);
  // Cancel in the mapping window leaves m_import with the mapping, name and rows it had.
  if (dialog.exec() != QDialog::Accepted) return;
  m_import.SetMappingName(dialog.Name());
  SetRunning(true);
  m_progress->Start(kReadProgressTotal);
  const bool read = m_import.SetMapping(dialog.Mapping(), m_progress->Callback());
  SetRunning(false);
  FillStatements();
  if (ShowCancelledReading()) return;
  lblResult->setText(read ? QString() : m_import.Error());
}

// Switches the window between working and waiting. When the work ends, Import and CSV mapping
// depend on what m_import holds by then, so this must be called after the reading or storing has
// returned. The result text is hidden while the bar runs, as they share one row.
void TfrmStatementImport::SetRunning(bool running) {
  btnBrowse->setEnabled(!running);
  btnMapping->setEnabled(!running && m_import.CsvLoaded());
  btnClose->setEnabled(!running);
  grdStatements->setEnabled(!running);
  grdRows->setEnabled(!running);
  btnImport->setEnabled(!running && m_import.Loaded());
  btnCancel->setVisible(running);
  ProgressBar1->setVisible(running);
  lblResult->setVisible(!running);
}

void TfrmStatementImport::btnImportClick() {
  if (Processing() || !m_import.Loaded()) return;
  SetRunning(true);
  m_progress->Start(1);
  const TStatementImportResult result = m_import.Process(m_progress->Callback());
  SetRunning(false);
  if (!m_import.Loaded()) FillStatements();  // libofx's check refused the file
  if (result.Ok()) {
    // Once true it stays true: if the first file stores 12 rows and a second stores none, Execute
    // must still report an import.
    m_imported = m_imported || result.imported > 0;
    lblResult->setText(StatementResultText(result));
    FillStatements();  // the states after the import: nothing is New twice
    // The callback may be empty. It is called only when rows were stored, since the latest account
    // and date come from them.
    if (result.imported > 0 && m_showMonth) m_showMonth(result.latestAccount, result.latestDate);
    return;
  }
  lblResult->setText(result.message);
  if (result.outcome == TStatementImportResult::TOutcome::Cancelled)
    ShowUserMessage(result.message, TMessageKind::Information);
  else
    ShowProblem(
        QStringLiteral("The statement could not be imported: nothing of it has been stored."),
        result.message);
}

// Only asks for the stop. The method that started the work sees the outcome when its call returns,
// and it reports the cancel and frees the controls.
void TfrmStatementImport::btnCancelClick() { m_progress->Cancel(); }

void TfrmStatementImport::btnCloseClick() {
  if (Processing()) return;
  accept();
}

// QDialog also calls this for Escape. While work runs it cancels that work and keeps the window
// open, because the running method still has to update the buttons and grids after its call
// returns.
void TfrmStatementImport::reject() {
  if (Processing()) {
    m_progress->Cancel();
    return;
  }
  QDialog::reject();
}

// The window's close button follows the same rule as reject: the first press cancels the work, and
// the window can be closed once that has ended.
void TfrmStatementImport::closeEvent(QCloseEvent* event) {
  if (Processing()) {
    m_progress->Cancel();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
