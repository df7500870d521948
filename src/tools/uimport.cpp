/*
 * Takes a QIF file through choosing, reading, linking and storing, with the reading and storing
 * done by m_import. Browse puts a path in edtImport, Import loads it and lists the accounts named
 * in it, a row of that list is given an account in Tillwick, and Process stores the records once
 * the links are set. m_processReady remembers that a reading is waiting to be stored, and
 * SetRunning uses it to restore the buttons after a run. While Process runs, Processing() makes
 * the other handlers return early, and closing the window turns into a cancel.
 */
#include "tools/uimport.h"

#include "setup/uchooseaccount.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tw::ui;

namespace {

const QString kProblem = QStringLiteral("Problem with import");

void ShowProblem(const QString& message, const QString& detail) {
  ShowMessageDialog(kProblem, message, detail, TIconKind::Warning, QStringLiteral("OK"), QString(),
                    QString());
}

}  // namespace

TfrmImport::TfrmImport(std::function<bool()> editing, std::function<void()> goToToday,
                       QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_editing(std::move(editing)),
      m_goToToday(std::move(goToToday)) {
  setObjectName(QStringLiteral("frmImport"));
  setWindowTitle(QStringLiteral("Import"));
  setModal(true);

  GroupBox1 = Named(new QGroupBox(QStringLiteral("Options"), this), "GroupBox1");
  lblChooseFile =
      Named(new QLabel(QStringLiteral("Choose the file you wish to import from :"), GroupBox1),
            "lblChooseFile");
  edtImport = Named(new QLineEdit(GroupBox1), "edtImport");
  // The path comes from the file dialog only: a typed path would bypass the
  // checks Browse makes.
  edtImport->setReadOnly(true);
  edtImport->setMinimumWidth(360);
  btnBrowse = MakeButton(GroupBox1, "btnBrowse", QStringLiteral("Browse"),
                         QStringLiteral("Choose a QIF file"));
  lblSetAccount =
      Named(new QLabel(QStringLiteral("Please set the account to import transactions to "
                                      "below (double-click to set account)"),
                       GroupBox1),
            "lblSetAccount");
  lblSetAccount->setWordWrap(true);
  // Column 0 holds the account name from the file and column 1 the account it is linked to;
  // FillLinkList and lstAccountListDblClick write by these positions.
  lstAccountList = MakeListBox(
      GroupBox1, {QStringLiteral("Account in Import File"), QStringLiteral("Account in Tillwick")});
  lstAccountList->setObjectName(QStringLiteral("lstAccountList"));
  lstAccountList->setMinimumHeight(120);
  lstAccountList->header()->resizeSection(0, 220);

  lblDateOrder =
      Named(new QLabel(QStringLiteral("Dates in the file are written"), GroupBox1), "lblDateOrder");
  rdMonthFirst =
      Named(new QRadioButton(QStringLiteral("Month first (12/31/2003)"), GroupBox1), "rdMonthFirst",
            "The month comes before the day, as most QIF files write it");
  rdDayFirst = Named(new QRadioButton(QStringLiteral("Day first (31/12/2003)"), GroupBox1),
                     "rdDayFirst", "The day comes before the month");
  // Only a starting value: btnImportClick replaces it with the order guessed from the file that
  // was read.
  rdMonthFirst->setChecked(true);
  chkSkipDuplicates =
      Named(new QCheckBox(QStringLiteral("Skip transactions already in the book"), GroupBox1),
            "chkSkipDuplicates",
            "A transaction with the same account, date, amount, payee and note as one already in "
            "the book is not imported again");
  chkSkipDuplicates->setChecked(true);

  btnProcess = MakeButton(this, "btnProcess", QStringLiteral("Process"),
                          QStringLiteral("Store the transactions of the file"));
  btnImport = MakeButton(this, "btnImport", QStringLiteral("&Import"),
                         QStringLiteral("Read the chosen file"));
  btnClose =
      MakeButton(this, "btnClose", QStringLiteral("&Close"), QStringLiteral("Close this window"));
  btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"),
                         QStringLiteral("Stop the import; nothing of the file is stored"));
  btnProcess->setEnabled(false);
  btnImport->setEnabled(false);
  btnCancel->setVisible(false);

  ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setVisible(false);
  lblReady = Named(new QLabel(QStringLiteral("Importation is ready."), this), "lblReady");
  lblReady->setVisible(false);
  lblResult = Named(new QLabel(this), "lblResult");
  lblResult->setWordWrap(true);
  lblResult->setVisible(false);

  auto* dates = new QHBoxLayout;
  dates->addWidget(lblDateOrder);
  dates->addWidget(rdMonthFirst);
  dates->addWidget(rdDayFirst);
  dates->addStretch();

  auto* box = new QGridLayout(GroupBox1);
  box->addWidget(lblChooseFile, 0, 0, 1, 2);
  box->addWidget(edtImport, 1, 0);
  box->addWidget(btnBrowse, 1, 1);
  box->addWidget(lblSetAccount, 2, 0, 1, 2);
  box->addWidget(lstAccountList, 3, 0, 1, 2);
  box->addLayout(dates, 4, 0, 1, 2);
  box->addWidget(chkSkipDuplicates, 5, 0, 1, 2);
  box->setColumnStretch(0, 1);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnImport);
  buttons->addWidget(btnProcess);
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnClose);

  auto* top = new QHBoxLayout;
  top->addWidget(GroupBox1, 1);
  top->addLayout(buttons);

  // The status lines come and go; their room stays so the window keeps its size.
  auto* statusArea = new QWidget(this);
  auto* status = new QVBoxLayout(statusArea);
  status->setContentsMargins(0, 0, 0, 0);
  status->addWidget(ProgressBar1);
  status->addWidget(lblReady);
  status->addWidget(lblResult);
  status->addStretch();
  // Room for the bar and two label lines with the gaps between them: heights of 20 for the bar and
  // 16 for a label with a spacing of 6 make 20 + 32 + 12 = 64.
  statusArea->setMinimumHeight(ProgressBar1->sizeHint().height() +
                               2 * lblReady->sizeHint().height() + 2 * status->spacing());

  auto* main = new QVBoxLayout(this);
  main->addLayout(top, 1);
  main->addWidget(statusArea);

  // Ties a signal to a member function run inside ReportErrors. The inner lambda takes no
  // parameters, so signals with different arguments fit: the item and column of itemDoubleClicked
  // are dropped, and the handler finds the row itself.
  const auto on = [this](auto* sender, auto signal, void (TfrmImport::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { ReportErrors([this, handler] { (this->*handler)(); }); });
  };
  on(btnBrowse, &QPushButton::clicked, &TfrmImport::btnBrowseClick);
  on(btnImport, &QPushButton::clicked, &TfrmImport::btnImportClick);
  on(btnProcess, &QPushButton::clicked, &TfrmImport::btnProcessClick);
  on(btnClose, &QPushButton::clicked, &TfrmImport::btnCloseClick);
  // Cancel only asks the running Process to stop.
  m_progress = std::make_unique<TProgressCancel>(ProgressBar1, btnCancel);
  on(lstAccountList, &QTreeWidget::itemDoubleClicked, &TfrmImport::lstAccountListDblClick);

  // By keyboard: the labels name their boxes, and Enter, Space or F2 on a row
  // of the link list sets its account as a double-click does.
  lblChooseFile->setBuddy(edtImport);
  lblSetAccount->setBuddy(lstAccountList);
  lstAccountList->setAccessibleName(QStringLiteral("Account links"));  // a list reads no label
  lstAccountList->setAccessibleDescription(
      QStringLiteral("Press Enter or double-click on a row to set its account in Tillwick"));
  lstAccountList->installEventFilter(this);
}

// Sees the list's events ahead of the list: returning true ends the event here, while the base
// class call at the end lets it go on. The focus case goes on, so the list still does its normal
// focus handling.
bool TfrmImport::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lstAccountList) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn && !lstAccountList->currentItem() &&
      lstAccountList->topLevelItemCount() > 0) {
    // Tab into the list lands on its first row, ready for Enter.
    lstAccountList->setCurrentItem(lstAccountList->topLevelItem(0));
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool link =
        key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F2;
    // The key is used up even when no row is selected. With Ctrl, Shift or Alt held it is not
    // taken and reaches the list as usual.
    if (link && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      if (SelectedRow(lstAccountList)) ReportErrors([this] { lstAccountListDblClick(); });
      return true;  // not the dialog's default button
    }
  }
  return QDialog::eventFilter(watched, event);
}

TfrmImport::~TfrmImport() = default;

// exec() returns when the window closes. `account` is written whether or not anything was stored,
// so a caller has to go by the returned value first.
bool TfrmImport::Execute(std::function<bool()> editing, std::function<void()> goToToday,
                         QWidget* parent, QString* account) {
  TfrmImport dialog(std::move(editing), std::move(goToToday), parent);
  dialog.exec();
  if (account) *account = dialog.ImportedAccount();
  return dialog.Imported();
}

void TfrmImport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
}

void TfrmImport::btnBrowseClick() {
  if (Processing()) return;
  if (m_editing && m_editing()) {
    ShowUserMessage(
        QStringLiteral("You must cancel an editing of transactions before importing a file"),
        TMessageKind::BarError);
    return;
  }
  TFileDialogSpec ask;
  ask.title = QStringLiteral("Open a QIF file to import");
  // The process's current folder is left alone: only the dialog starts there.
  QString documents;
  try {
    documents = DocumentsFolder();
  } catch (const std::exception&) {
    // No documents folder known: the dialog starts where it likes.
  }
  // The test for an empty path is needed because QDir takes one as the current folder, which would
  // pass exists().
  if (!documents.isEmpty() && QDir(documents).exists()) ask.folder = documents;
  ask.filter = QStringLiteral("Quicken Interchange Format (*.QIF *.qif *.Qif)");
  ask.defaultSuffix = QStringLiteral("QIF");
  ask.confirmOverwrite = false;
  const QString name = UserPrompt().GetOpenFileName(ask);
  if (name.isEmpty() || !QFileInfo::exists(name)) return;
  // Upper-casing makes the test ignore case: "book.qif" is compared as "BOOK.QIF" and passes,
  // "book.qif.txt" does not.
  if (QFileInfo(name).fileName().toUpper().endsWith(QLatin1String(".QIF"))) {
    edtImport->setText(QDir::toNativeSeparators(name));
    btnImport->setEnabled(true);
  } else {
    btnImport->setEnabled(false);
  }
}

// Clears the state of an earlier reading before loading, so a file that fails cannot leave Process
// enabled for the one before. Import stays off after either outcome until Browse picks a file
// again.
void TfrmImport::btnImportClick() {
  if (Processing()) return;
  btnImport->setEnabled(false);
  btnProcess->setEnabled(false);
  m_processReady = false;
  lblReady->setVisible(false);
  lblResult->setVisible(false);
  ProgressBar1->setVisible(false);
  const bool read = m_import.LoadFile(QDir::fromNativeSeparators(edtImport->text()));
  FillLinkList();
  if (!read) {
    ShowProblem(QStringLiteral("The file cannot be imported."), m_import.Error());
    return;
  }
  // The guess only presets the choice; btnProcessClick reads the radio buttons, so the user can
  // still correct it.
  const bool dayFirst = m_import.GuessedDateOrder() == TQifDateOrder::DayFirst;
  rdDayFirst->setChecked(dayFirst);
  rdMonthFirst->setChecked(!dayFirst);
  btnProcess->setEnabled(true);
  m_processReady = true;
  // Next by keyboard: the links to set, or Process when there are none.
  if (lstAccountList->topLevelItemCount() > 0)
    lstAccountList->setFocus(Qt::OtherFocusReason);
  else
    btnProcess->setFocus(Qt::OtherFocusReason);
}

// Rows are added in the order of Links(), which makes a row's index the index of its link.
// lstAccountListDblClick relies on this, so sorting the list or putting other rows in between
// would set the wrong link. The list owns the items, and clear() deletes the old ones.
void TfrmImport::FillLinkList() {
  lstAccountList->clear();
  for (const TQifLink& link : m_import.Links())
    new QTreeWidgetItem(lstAccountList, {link.fileAccount, link.account});
}

// Serves both the double-click and the keys caught in eventFilter. The selected row is looked up
// after the chooser has closed, and with none selected no link is set.
void TfrmImport::lstAccountListDblClick() {
  if (Processing()) return;
  TfrmChooseAccount chooser(this);
  chooser.exec();
  QTreeWidgetItem* row = SelectedRow(lstAccountList);
  if (!row) return;
  const int index = lstAccountList->indexOfTopLevelItem(row);
  m_import.SetLink(index, chooser.Result);
  // Read back from m_import rather than from the chooser, so the row shows the link as the import
  // holds it.
  row->setText(1, m_import.Links()[static_cast<size_t>(index)].account);
}

// Switches the controls between running and idle. Process comes back only if m_processReady still
// holds, so that flag has to be settled before the call: a cancelled run leaves it true and the
// button returns, a successful one has cleared it. Import is switched off here but not back on;
// that takes a new choice in Browse.
void TfrmImport::SetRunning(bool running) {
  btnBrowse->setEnabled(!running);
  btnClose->setEnabled(!running);
  lstAccountList->setEnabled(!running);
  rdMonthFirst->setEnabled(!running);
  rdDayFirst->setEnabled(!running);
  chkSkipDuplicates->setEnabled(!running);
  btnProcess->setEnabled(!running && m_processReady);
  btnCancel->setVisible(running);
  btnCancel->setEnabled(running);
  if (running) btnImport->setEnabled(false);
}

// Stores the loaded records in one call that returns when the run has ended, be it done, cancelled
// or failed. The options are read once before it, so they hold for the whole run.
void TfrmImport::btnProcessClick() {
  if (Processing() || !m_import.Loaded()) return;
  if (!m_import.AllLinked()) {
    ShowProblem(kQifLinksMissing,
                QStringLiteral("Double click on the account displayed in the list, and select an "
                               "associated account."));
    return;
  }
  TQifImportOptions options;
  options.dateOrder = rdDayFirst->isChecked() ? TQifDateOrder::DayFirst : TQifDateOrder::MonthFirst;
  options.skipDuplicates = chkSkipDuplicates->isChecked();

  lblReady->setVisible(false);
  lblResult->setVisible(false);
  m_progress->Start(m_import.RecordCount());
  ProgressBar1->setVisible(true);
  SetRunning(true);
  const TQifImportResult result = m_import.Process(options, m_progress->Callback());
  ProgressBar1->setVisible(false);
  if (result.Ok()) {
    // Stays set when a later file fails, so Execute still reports the import that succeeded.
    m_imported = true;
    m_importedAccount = m_import.FirstAccount();
    // The same records must not be stored twice from this reading.
    m_processReady = false;
    SetRunning(false);
    lblReady->setVisible(true);
    lblResult->setText(ImportResultText(result));
    lblResult->setVisible(true);
    if (m_goToToday) m_goToToday();
    return;
  }
  // m_processReady is still true here, so Process is offered again with the same reading and
  // links, for instance to try the other date order.
  SetRunning(false);
  if (result.outcome == TQifImportResult::TOutcome::Cancelled)
    ShowUserMessage(result.message, TMessageKind::Information);
  else
    ShowProblem(QStringLiteral("The file could not be imported: nothing of it has been stored."),
                result.message);
}

void TfrmImport::btnCancelClick() { m_progress->Cancel(); }

void TfrmImport::btnCloseClick() {
  if (Processing()) return;
  accept();
}

void TfrmImport::reject() {
  // Escape while Process runs cancels it instead of closing under it.
  if (Processing()) {
    m_progress->Cancel();
    return;
  }
  QDialog::reject();
}

// Ignoring the event keeps the window up until Process has returned; a later request then closes
// it as usual.
void TfrmImport::closeEvent(QCloseEvent* event) {
  if (Processing()) {
    m_progress->Cancel();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
