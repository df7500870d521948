// TfrmMain: construction of the window, the register modes and the window's
// own events. The register and the lists are in umain_register.cpp, New / Edit
// and the window's side of the entry panel in umain_entry.cpp, start-up, exit
// and the File, Tools and Help handlers in umain_files.cpp, the other menus'
// handlers in umain_commands.cpp.
#include "register/umain.h"

#include "register/uaccountpanel.h"
#include "register/uentrypanel.h"
#include "register/ufilecommands.h"
#include "register/umainaccess.h"
#include "register/umainapp.h"
#include "register/umaincommands.h"
#include "register/umainmenus.h"
#include "register/uregistergrid.h"
#include "register/utransactionmarks.h"
#include "register/uwindowposition.h"
#include "setup/uoptionscommands.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "tools/ugridexport.h"
#include "ui/uerrors.h"
#include "ui/uregistermodel.h"

#include <QCloseEvent>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Tillwick"));
  setMinimumWidth(790);

  m_menus = new TMainMenus(this);
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("pnlClient"));
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  m_accounts = new TAccountPanel(central, [this] { LoadRegister(); });
  m_month = m_accounts->Month();
  v->addWidget(m_accounts->Panel());
  m_accounts->Connect(this);
  TReportsMenu::THost reports;
  reports.accountId = [this] { return m_accounts->SelectedId(); };
  reports.accountName = [this] { return m_accounts->SelectedName(); };
  reports.afterReportCentre = [this] { m_grid->View()->viewport()->update(); };
  m_menus->BuildToolbar(central, std::move(reports));
  m_reports = m_menus->Reports();
  v->addWidget(m_menus->Toolbar());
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
  m_commands = std::make_unique<TMainCommands>(this, m_accounts, m_entry, m_grid->View());

  resize(900, 640);
  TWindowPosition::Read(*this);
  m_files->ReadRecentFiles();
  AttachPrompt();
  AttachDataModule();
  m_grid->Clear();
  ConnectCommands();
  SetEditMode(TEditMode::Browse);
  m_access = new TMainAccess(this);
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

void TfrmMain::BuildRegister() {
  connect(m_grid, &TRegisterGrid::RowPicked, this, &TfrmMain::strGridTransactionsSelectCell);
  connect(m_entry, &TEntryPanel::WarningHidden, this,
          [this] { m_grid->View()->viewport()->update(); });
  TTransactionMarks::THost host;
  host.current = [this] { return m_currentTransaction; };
  host.browsing = [this] { return m_mode == TEditMode::Browse && !m_loading; };
  host.toBrowse = [this] { SetEditMode(TEditMode::Browse); };
  host.focusRegister = [this] { m_access->FocusRegister(); };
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
  host.accountId = [this] { return m_accounts->SelectedId(); };
  host.end = [this] { EndTillwick(); };
  host.recentChosen = [this](const QString& path) { RegMru1ItemClick(path); };
  m_files = new TFileCommands(this, m_menus->RecentFilesMenu(), std::move(host));
}

void TfrmMain::BuildEntryPanel(QWidget* parent) {
  TEntryPanel::THost host;
  host.currentTransaction = [this] { return m_currentTransaction; };
  host.accountName = [this] { return m_accounts->SelectedName(); };
  host.accountId = [this] { return m_accounts->SelectedId(); };
  host.applyTransferList = [this] { m_accounts->FillTransferList(m_entry->cmbTransferTo); };
  m_entry = new TEntryPanel(parent, std::move(host));
  // The panel's handlers already report errors; these run inside them.
  connect(m_entry, &TEntryPanel::Saved, this, &TfrmMain::ShowSavedEntry);
  connect(m_entry, &TEntryPanel::Cancelled, this, [this] {
    m_currentTransaction = -1;
    RegisterModel()->SetCurrentTransaction(-1);
    SetEditMode(TEditMode::Browse);
    LoadRegister();
    m_access->FocusRegister();
  });
  connect(m_entry, &TEntryPanel::NewRequested, this, &TfrmMain::tbNewClick);
  connect(m_entry, &TEntryPanel::EditRequested, this, &TfrmMain::tbEditClick);
  connect(m_entry, &TEntryPanel::ItemEditorClosed, this, &TfrmMain::AfterItemEditor);
}

void TfrmMain::ConnectCommands() {
  m_menus->Connect();
  // It reports the errors it lets through too, and Tillwick goes on.
  connect(m_grid->View(), &QTableView::doubleClicked, this,
          [this] { ReportErrors([this] { strGridTransactionsDblClick(); }); });
  // The grid's pop-up menu; a register without transactions shows one empty row.
  TExportMenu::Install(m_grid->View(), [this] {
    const TRegisterModel* model = RegisterModel();
    return model->IsEmpty() ? 0 : model->rowCount();
  });
}

// ---------------------------------------------------------------- modes

void TfrmMain::SetEditMode(TEditMode mode) {
  m_mode = mode;
  const bool browse = mode == TEditMode::Browse;
  m_menus->SetBrowsing(browse);
  m_accounts->SetBrowsing(browse);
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
