// TfrmMain: construction of the window, the register modes and the window's
// own events. The month panel and the lists are in umain_register.cpp, New /
// Edit and the window's side of the entry panel in umain_entry.cpp, start-up,
// exit and the file menu handlers in umain_files.cpp.
#include "register/umain.h"
#include "register/uformparts.h"
#include "ui/upictures.h"

#include "register/uentrypanel.h"
#include "register/ufilecommands.h"
#include "register/uregistergrid.h"
#include "register/ureportsmenu.h"
#include "register/utransactionmarks.h"
#include "register/umonthpanel.h"
#include "register/uwindowposition.h"
#include "register/umainapp.h"
#include "ui/uerrors.h"
#include "ui/uregistermodel.h"
#include "setup/uoptionscommands.h"
#include "ui/uwidgets.h"
#include "store/uclock.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "tools/ucellhint.h"
#include "tools/ugridexport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formparts;

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Tillwick"));
  setMinimumWidth(790);

  BuildMenus();
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("pnlClient"));
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  BuildAccountPanel(central);
  v->addWidget(Panel5);
  BuildToolbar(central);
  BuildReports();
  v->addWidget(tbUserOptions);
  v->addSpacing(8);
  m_grid = new TRegisterGrid(
      central, [this] { return centralWidget() ? centralWidget()->width() : -1; },
      [this] { return m_currentTransaction; });
  v->addLayout(m_grid->Stack(), 1);
  v->addSpacing(8);
  BuildEntryPanel(central);
  v->addWidget(m_entry->pnlSection);
  setCentralWidget(central);
  BuildRegister();
  BuildFileCommands();

  resize(900, 640);
  TWindowPosition::Read(*this);
  m_files->ReadRecentFiles();
  AttachPrompt();
  AttachDataModule();
  m_grid->Clear();
  ConnectCommands();
  SetEditMode(TEditMode::Browse);
  SetUpAccess();
}

TfrmMain::~TfrmMain() {
  if (m_prompt && &UserPrompt() == m_prompt) m_prompt->BarSink = nullptr;
  // The children go in QWidget's destructor, when this is a TfrmMain no more
  // (and the entry panel may be gone): none of their signals, nor the data
  // module's, may reach this window or its entry panel from here on.
  const QList<QObject*> children = findChildren<QObject*>();
  for (QObject* child : children) {
    QObject::disconnect(child, nullptr, this, nullptr);
    if (m_entry) QObject::disconnect(child, nullptr, m_entry, nullptr);
  }
  if (TMyDataModule* dm = TMyDataModule::Instance())
    QObject::disconnect(dm, nullptr, this, nullptr);
}

void TfrmMain::AttachPrompt() {
  // Bar messages of every window reach this window's warning bar.
  m_prompt = &UserPrompt();
  m_prompt->BarSink = [this](const QString& shown, int kind) {
    m_entry->ShowWarningBar(shown, kind);
  };
}

void TfrmMain::AttachDataModule() {
  TMyDataModule* dm = TMyDataModule::Instance();
  if (!dm) return;  // at start-up the data module follows the window; the first show attaches it
  connect(dm, &TMyDataModule::CaptionChanged, this, &QWidget::setWindowTitle, Qt::UniqueConnection);
  // A new file made from the File menu opens with the new-file wizard.
  InstallNewFileWizard(this);
}

// ---------------------------------------------------------------- building

void TfrmMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  File1 = Named(bar->addMenu(QStringLiteral("&File")), "File1");
  NewTransaction1 = Named(File1->addAction(QStringLiteral("New Transaction")), "NewTransaction1");
  NewTransaction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  EditTransaction1 =
      Named(File1->addAction(QStringLiteral("Edit Transaction")), "EditTransaction1");
  EditTransaction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  DeleteTransaction1 =
      Named(File1->addAction(QStringLiteral("Delete Transaction")), "DeleteTransaction1");
  DeleteTransaction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  File1->addSeparator();
  NewTillwickfile1 =
      Named(File1->addAction(QStringLiteral("Create new Tillwick file")), "NewTillwickfile1");
  // The hint keeps its line breaks; the status line shows them as spaces.
  const QString newHint = QStringLiteral(
      "Create a new Tillwick file where you may store your transactions\n\n<Hint>\nIf you wish "
      "to skip the Wizard click cancel, in the Wizard Dialog, after you save the file.");
  NewTillwickfile1->setToolTip(newHint);
  NewTillwickfile1->setStatusTip(QString(newHint).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  OpenTillwickfile1 =
      Named(File1->addAction(QStringLiteral("Open a Tillwick file ...")), "OpenTillwickfile1");
  OpenTillwickfile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Above "Import ...", whose separator follows it.
  ImportBankStatement1 =
      Named(File1->addAction(QStringLiteral("Import Bank Statement...")), "ImportBankStatement1");
  Import1 = Named(File1->addAction(QStringLiteral("Import ...")), "Import1");
  Named(File1->addSeparator(), "N4");
  MRU1 = Named(File1->addMenu(QStringLiteral("Recently opened files")), "MRU1");
  File1->addSeparator();
  Exit1 = Named(File1->addAction(QStringLiteral("E&xit")), "Exit1");
  File1->setToolTipsVisible(true);
  connect(NewTillwickfile1, &QAction::triggered, this, &TfrmMain::NewTillwickfile1Click);
  connect(OpenTillwickfile1, &QAction::triggered, this, &TfrmMain::OpenTillwickfile1Click);
  connect(Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);

  QMenu* Setup1 = Named(bar->addMenu(QStringLiteral("&Setup")), "Setup1");
  Currencylist1 = Named(Setup1->addAction(QStringLiteral("Currencies")), "Currencylist1");
  Accounts1 = Named(Setup1->addAction(QStringLiteral("Accounts")), "Accounts1");
  Setup1->addSeparator();
  PAyee1 = Named(Setup1->addAction(QStringLiteral("Payees and Budgets")), "PAyee1");
  Categories1 = Named(Setup1->addAction(QStringLiteral("Categories and Budgets")), "Categories1");

  QMenu* Options1 = Named(bar->addMenu(QStringLiteral("&Options")), "Options1");
  Programoptions1 =
      Named(Options1->addAction(QStringLiteral("Program options")), "Programoptions1");
  Passwordprotectthisfile1 =
      Named(Options1->addAction(QStringLiteral("Password protection")), "Passwordprotectthisfile1");

  QMenu* ools1 = Named(bar->addMenu(QStringLiteral("&Tools")), "ools1");
  CompactRepair1 =
      Named(ools1->addAction(QStringLiteral("Validate and Optimise database")), "CompactRepair1");
  ools1->addSeparator();
  Backup1 = Named(ools1->addAction(QStringLiteral("Backup database")), "Backup1");
  Restore1 = Named(ools1->addAction(QStringLiteral("Restore database")), "Restore1");
  QMenu* RestoreOptions1 =
      Named(ools1->addMenu(QStringLiteral("Restore Options")), "RestoreOptions1");
  RestoreasStartup1 = Named(RestoreOptions1->addAction(QStringLiteral(
                                "Restore as before you started this session of Tillwick")),
                            "RestoreasStartup1");
  Restoreaslastclose1 = Named(
      RestoreOptions1->addAction(QStringLiteral("Restore as the last time you closed Tillwick")),
      "Restoreaslastclose1");
  connect(CompactRepair1, &QAction::triggered, this, &TfrmMain::CompactRepair1Click);
  connect(Backup1, &QAction::triggered, this, &TfrmMain::Backup1Click);
  connect(Restore1, &QAction::triggered, this, &TfrmMain::Restore1Click);
  connect(RestoreasStartup1, &QAction::triggered, this, &TfrmMain::RestoreasStartup1Click);
  connect(Restoreaslastclose1, &QAction::triggered, this, &TfrmMain::Restoreaslastclose1Click);

  QMenu* Misc1 = Named(bar->addMenu(QStringLiteral("&Misc")), "Misc1");
  MarkAsUnset = Named(Misc1->addAction(QStringLiteral("Mark as Unset")), "MarkAsUnset");
  MarkAsUnset->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
  MarkAsCleared1 = Named(Misc1->addAction(QStringLiteral("Mark as Void")), "MarkAsCleared1");
  MarkAsCleared1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  MarkedAsCleared1 = Named(Misc1->addAction(QStringLiteral("Mark as Cleared")), "MarkedAsCleared1");
  MarkedAsCleared1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  MarkasReconciled1 =
      Named(Misc1->addAction(QStringLiteral("Mark as Reconciled")), "MarkasReconciled1");
  MarkasReconciled1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  Misc1->addSeparator();
  Find1 = Named(Misc1->addAction(QStringLiteral("&Find")), "Find1");
  Find1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

  Help1 = Named(bar->addMenu(QStringLiteral("&Help")), "Help1");
  Help2 = Named(Help1->addAction(QStringLiteral("Help")), "Help2");
  Help2->setShortcut(QKeySequence(Qt::Key_F1));
  Help2->setShortcutContext(Qt::ApplicationShortcut);
  Help1->addSeparator();
  CheckforUpdates1 =
      Named(Help1->addAction(QStringLiteral("Check for Updates...")), "CheckforUpdates1");
  connect(Help2, &QAction::triggered, this, &TfrmMain::Help2Click);
  connect(CheckforUpdates1, &QAction::triggered, this, &TfrmMain::CheckforUpdates1Click);
}

void TfrmMain::BuildAccountPanel(QWidget* parent) {
  Panel5 = Named(new QFrame(parent), "Panel5");
  Panel5->setFixedHeight(33);
  auto* h = new QHBoxLayout(Panel5);
  h->setContentsMargins(8, 2, 6, 2);
  h->setSpacing(6);

  QLabel* Label7 = NewLabel(QStringLiteral("Account"), Panel5, "Label7");
  SetBold(Label7);
  cmbAccounts = Named(new QComboBox(Panel5), "cmbAccounts");
  cmbAccounts->setEditable(false);
  cmbAccounts->setMinimumWidth(180);
  cmbAccounts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbAccounts->setToolTip(QStringLiteral("Choose an account from the drop down list"));
  btnNewAccount = Named(new QPushButton(QStringLiteral("..."), Panel5), "btnNewAccount");
  btnNewAccount->setToolTip(QStringLiteral("Create/Edit account lists"));
  btnNewAccount->setFixedWidth(28);
  QLabel* StaticText1 = NewLabel(QStringLiteral("Balance :"), Panel5, "StaticText1");
  SetBold(StaticText1);
  lblAccountStatus = NewLabel(QStringLiteral("0.00"), Panel5, "lblAccountStatus");
  lblAccountStatus->setTextFormat(Qt::PlainText);
  const QString balanceHint =
      QStringLiteral("Displays the current balance of the account in its respective currency.");
  StaticText1->setToolTip(balanceHint);
  lblAccountStatus->setToolTip(balanceHint);

  h->addWidget(Label7);
  h->addWidget(cmbAccounts);
  h->addWidget(btnNewAccount);
  h->addSpacing(14);
  h->addWidget(StaticText1);
  h->addWidget(lblAccountStatus);
  h->addStretch(1);

  // The month panel, aligned right.
  m_month = new TMonthPanel(Panel5, [this] { LoadRegister(); });
  h->addWidget(m_month->Panel());

  connect(cmbAccounts, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbAccountsChange);
  connect(m_month, &TMonthPanel::YearChanged, this, &TfrmMain::edtYearsChange);
  connect(m_month, &TMonthPanel::MonthsClicked, this, &TfrmMain::btnMonthsClick);
  connect(m_month, &TMonthPanel::MonthPicked, this, &TfrmMain::PopulateMonth);
  connect(m_month, &TMonthPanel::LessClicked, this, &TfrmMain::btnLessDateClick);
  connect(m_month, &TMonthPanel::TodayClicked, this, &TfrmMain::btnTodayClick);
  connect(m_month, &TMonthPanel::MoreClicked, this, &TfrmMain::btnMoreDateClick);
}

void TfrmMain::BuildToolbar(QWidget* parent) {
  tbUserOptions = Named(new QToolBar(parent), "tbUserOptions");
  tbUserOptions->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbUserOptions->setMovable(false);
  tbUserOptions->setFloatable(false);
  tbNew = Named(tbUserOptions->addAction(QStringLiteral("&New Transaction")), "tbNew");
  tbEdit = Named(tbUserOptions->addAction(QStringLiteral("&Edit Transaction")), "tbEdit");
  tbDelete = Named(tbUserOptions->addAction(QStringLiteral("&Delete Transaction")), "tbDelete");
  // A button takes its action's icon text, which drops the "&" unless it is
  // set: with it the buttons show their mnemonics and Alt+N, Alt+E, Alt+D work.
  for (QAction* a : {tbNew, tbEdit, tbDelete}) a->setIconText(a->text());
  tbNew->setToolTip(QStringLiteral(
      "Enter a new transaction. (Or double-click the empty transaction panel below.)"));
  tbEdit->setToolTip(
      QStringLiteral("Edit the selected transaction. (Or double-click it in the register.)"));
  tbDelete->setToolTip(QStringLiteral("Deletes a selected transaction."));
}

void TfrmMain::BuildRegister() {
  connect(m_grid, &TRegisterGrid::RowPicked, this, &TfrmMain::strGridTransactionsSelectCell);
  connect(m_entry, &TEntryPanel::WarningHidden, this,
          [this] { m_grid->View()->viewport()->update(); });
  TTransactionMarks::THost host;
  host.current = [this] { return m_currentTransaction; };
  host.browsing = [this] { return m_mode == TEditMode::Browse && !m_loading; };
  host.toBrowse = [this] { SetEditMode(TEditMode::Browse); };
  host.focusRegister = [this] { FocusRegister(); };
  host.loadRegister = [this] { LoadRegister(); };
  host.showBalances = [this] { ShowBalances(); };
  m_marks = std::make_unique<TTransactionMarks>(m_grid, m_entry, std::move(host));
}

void TfrmMain::BuildFileCommands() {
  TFileCommands::THost host;
  host.browsing = [this] { return m_mode == TEditMode::Browse; };
  host.opened = [this] {
    ReloadLists();
    LoadRegister();
  };
  host.closed = [this] { ShowNoFile(); };
  host.accountId = [this] { return SelectedAccountId(); };
  host.end = [this] { EndTillwick(); };
  host.recentChosen = [this](const QString& path) { RegMru1ItemClick(path); };
  m_files = new TFileCommands(this, MRU1, std::move(host));
}

void TfrmMain::BuildEntryPanel(QWidget* parent) {
  TEntryPanel::THost host;
  host.currentTransaction = [this] { return m_currentTransaction; };
  host.accountName = [this] { return SelectedAccountName(); };
  host.accountId = [this] { return SelectedAccountId(); };
  host.applyTransferList = [this] { ApplyTransferList(); };
  m_entry = new TEntryPanel(parent, std::move(host));
  // The panel's handlers already report errors; these run inside them.
  connect(m_entry, &TEntryPanel::Saved, this, &TfrmMain::ShowSavedEntry);
  connect(m_entry, &TEntryPanel::Cancelled, this, [this] {
    m_currentTransaction = -1;
    RegisterModel()->SetCurrentTransaction(-1);
    SetEditMode(TEditMode::Browse);
    LoadRegister();
    FocusRegister();
  });
  connect(m_entry, &TEntryPanel::NewRequested, this, &TfrmMain::tbNewClick);
  connect(m_entry, &TEntryPanel::EditRequested, this, &TfrmMain::tbEditClick);
  connect(m_entry, &TEntryPanel::ItemEditorClosed, this, &TfrmMain::AfterItemEditor);
}

void TfrmMain::ConnectCommands() {
  // Every command reports the errors it lets through and Tillwick goes on.
  const auto on = [this](auto* sender, auto signal, void (TfrmMain::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { ReportErrors([this, handler] { (this->*handler)(); }); });
  };
  on(tbNew, &QAction::triggered, &TfrmMain::tbNewClick);
  on(tbEdit, &QAction::triggered, &TfrmMain::tbEditClick);
  on(tbDelete, &QAction::triggered, &TfrmMain::tbDeleteClick);
  on(NewTransaction1, &QAction::triggered, &TfrmMain::NewTransaction1Click);
  on(EditTransaction1, &QAction::triggered, &TfrmMain::EditTransaction1Click);
  on(DeleteTransaction1, &QAction::triggered, &TfrmMain::DeleteTransaction1Click);
  on(m_grid->View(), &QTableView::doubleClicked, &TfrmMain::strGridTransactionsDblClick);
  on(MarkAsUnset, &QAction::triggered, &TfrmMain::MarkAsUnsetClick);
  on(MarkAsCleared1, &QAction::triggered, &TfrmMain::MarkAsCleared1Click);
  on(MarkedAsCleared1, &QAction::triggered, &TfrmMain::MarkedAsCleared1Click);
  on(MarkasReconciled1, &QAction::triggered, &TfrmMain::MarkasReconciled1Click);
  on(Find1, &QAction::triggered, &TfrmMain::Find1Click);
  on(Import1, &QAction::triggered, &TfrmMain::Import1Click);
  on(ImportBankStatement1, &QAction::triggered, &TfrmMain::ImportBankStatement1Click);
  // The grid's pop-up menu; a register without transactions shows one empty row.
  TExportMenu::Install(m_grid->View(), [this] {
    const TRegisterModel* model = RegisterModel();
    return model->IsEmpty() ? 0 : model->rowCount();
  });
  on(Currencylist1, &QAction::triggered, &TfrmMain::Currencylist1Click);
  on(Accounts1, &QAction::triggered, &TfrmMain::Accounts1Click);
  on(btnNewAccount, &QPushButton::clicked, &TfrmMain::btnNewAccountClick);
  on(PAyee1, &QAction::triggered, &TfrmMain::PAyee1Click);
  on(Categories1, &QAction::triggered, &TfrmMain::Categories1Click);
  on(Programoptions1, &QAction::triggered, &TfrmMain::Programoptions1Click);
  on(Passwordprotectthisfile1, &QAction::triggered, &TfrmMain::Passwordprotectthisfile1Click);
}

// ---------------------------------------------------------------- modes

void TfrmMain::SetEditMode(TEditMode mode) {
  m_mode = mode;
  const bool browse = mode == TEditMode::Browse;
  for (QAction* a : {tbNew, tbEdit, tbDelete, m_reports->tbReports, NewTransaction1,
                     EditTransaction1, DeleteTransaction1})
    a->setEnabled(browse);
  btnNewAccount->setEnabled(browse);
  cmbAccounts->setEnabled(browse);
  m_month->Panel()->setEnabled(browse);
  m_grid->View()->setEnabled(browse);
  m_entry->SetEditMode(mode);
}

// ---------------------------------------------------------------- window events

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!m_firstShowDone && !m_firstShowRunning) {
    m_firstShowRunning = true;
    // After the window has been painted once.
    QTimer::singleShot(0, this, &TfrmMain::FormShow);
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (m_closeAccepted) {
    event->accept();
    return;
  }
  // The close box, Alt+F4 and the menu leave the same way.
  event->ignore();
  if (!m_exiting) QTimer::singleShot(0, this, &TfrmMain::Exit1Click);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (m_grid) m_grid->FitColumns();
}
