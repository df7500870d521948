// TfrmMain: construction of the window, the register modes and the window's
// own events. The register is in umain_register.cpp, New / Edit and the
// window's side of the entry panel in umain_entry.cpp (the panel itself is
// TEntryPanel), files, start-up and exit in umain_files.cpp.
#include "register/umain.h"
#include "register/uformparts.h"
#include "ui/upictures.h"

#include "register/uentrypanel.h"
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
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QLocale>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace formparts;

// Draws each cell on one line, vertically centred, 2 px in from its edges, in
// the colours the model gives; the view's own selection look is not used (the
// current transaction's row is the highlighted one).
class TRegisterDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    const QVariant bg = index.data(Qt::BackgroundRole);
    if (bg.canConvert<QBrush>()) painter->fillRect(option.rect, bg.value<QBrush>());
    const QVariant fg = index.data(Qt::ForegroundRole);
    painter->setPen(fg.canConvert<QBrush>() ? fg.value<QBrush>().color() : QColor(Qt::black));
    painter->setFont(option.font);
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QRect text = option.rect.adjusted(2, 0, -2, 0);
    painter->setClipRect(option.rect);
    painter->drawText(text, int(align | Qt::TextSingleLine),
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
};

// The register grid; `rowKey` runs after a key that moves or selects the
// cursor row, so a key on the row the cursor already stands on selects it too.
class TRegisterView : public QTableView {
 public:
  using QTableView::QTableView;
  std::function<void()> rowKey;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QTableView::keyPressEvent(event);
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Space:
        if (rowKey && event->modifiers() == Qt::NoModifier) rowKey();
        break;
      default:
        break;
    }
  }
};

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Tillwick"));
  setMinimumWidth(790);

  m_model = new TRegisterModel(this);
  m_model->setObjectName(QStringLiteral("RegisterModel"));
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_widestValid = false; });
  connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { m_widestValid = false; });
  connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_widestValid = false; });
  connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { m_widestValid = false; });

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
  BuildRegister(central);
  v->addLayout(m_registerStack, 1);
  v->addSpacing(8);
  BuildEntryPanel(central);
  v->addWidget(entry->pnlSection);
  setCentralWidget(central);

  resize(900, 640);
  ReadWindowPosition();
  ReadRecentFiles();
  AttachPrompt();
  AttachDataModule();
  SetupRegisterGrid();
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
    if (entry) QObject::disconnect(child, nullptr, entry, nullptr);
  }
  if (TMyDataModule* dm = TMyDataModule::Instance())
    QObject::disconnect(dm, nullptr, this, nullptr);
}

void TfrmMain::AttachPrompt() {
  // Bar messages of every window reach this window's warning bar.
  m_prompt = &UserPrompt();
  m_prompt->BarSink = [this](const QString& shown, int kind) {
    entry->ShowWarningBar(shown, kind);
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
  N4 = Named(File1->addSeparator(), "N4");
  MRU1 = Named(File1->addMenu(QStringLiteral("Recently opened files")), "MRU1");
  File1->addSeparator();
  Exit1 = Named(File1->addAction(QStringLiteral("E&xit")), "Exit1");
  File1->setToolTipsVisible(true);
  connect(NewTillwickfile1, &QAction::triggered, this, &TfrmMain::NewTillwickfile1Click);
  connect(OpenTillwickfile1, &QAction::triggered, this, &TfrmMain::OpenTillwickfile1Click);
  connect(Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);

  Setup1 = Named(bar->addMenu(QStringLiteral("&Setup")), "Setup1");
  Currencylist1 = Named(Setup1->addAction(QStringLiteral("Currencies")), "Currencylist1");
  Accounts1 = Named(Setup1->addAction(QStringLiteral("Accounts")), "Accounts1");
  Setup1->addSeparator();
  PAyee1 = Named(Setup1->addAction(QStringLiteral("Payees and Budgets")), "PAyee1");
  Categories1 = Named(Setup1->addAction(QStringLiteral("Categories and Budgets")), "Categories1");

  Options1 = Named(bar->addMenu(QStringLiteral("&Options")), "Options1");
  Programoptions1 =
      Named(Options1->addAction(QStringLiteral("Program options")), "Programoptions1");
  Passwordprotectthisfile1 =
      Named(Options1->addAction(QStringLiteral("Password protection")), "Passwordprotectthisfile1");

  ools1 = Named(bar->addMenu(QStringLiteral("&Tools")), "ools1");
  CompactRepair1 =
      Named(ools1->addAction(QStringLiteral("Validate and Optimise database")), "CompactRepair1");
  ools1->addSeparator();
  Backup1 = Named(ools1->addAction(QStringLiteral("Backup database")), "Backup1");
  Restore1 = Named(ools1->addAction(QStringLiteral("Restore database")), "Restore1");
  RestoreOptions1 = Named(ools1->addMenu(QStringLiteral("Restore Options")), "RestoreOptions1");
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

  Misc1 = Named(bar->addMenu(QStringLiteral("&Misc")), "Misc1");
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

  Label7 = NewLabel(QStringLiteral("Account"), Panel5, "Label7");
  SetBold(Label7);
  cmbAccounts = Named(new QComboBox(Panel5), "cmbAccounts");
  cmbAccounts->setEditable(false);
  cmbAccounts->setMinimumWidth(180);
  cmbAccounts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbAccounts->setToolTip(QStringLiteral("Choose an account from the drop down list"));
  btnNewAccount = Named(new QPushButton(QStringLiteral("..."), Panel5), "btnNewAccount");
  btnNewAccount->setToolTip(QStringLiteral("Create/Edit account lists"));
  btnNewAccount->setFixedWidth(28);
  StaticText1 = NewLabel(QStringLiteral("Balance :"), Panel5, "StaticText1");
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
  pnlMonth = Named(new QFrame(Panel5), "pnlMonth");
  auto* m = new QHBoxLayout(pnlMonth);
  m->setContentsMargins(0, 0, 0, 0);
  m->setSpacing(3);
  btnMonths = Named(new QToolButton(pnlMonth), "btnMonths");
  btnMonths->setAutoRaise(true);
  btnMonths->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnMonths->setMinimumWidth(90);
  SetBold(btnMonths);
  btnMonths->setToolTip(
      QStringLiteral("Select the month in which you want to go to and view its transactions."));
  PopupMonths = Named(new QMenu(btnMonths), "PopupMonths");
  static const char* const kMonthItems[12] = {"January1",   "February1", "March1",    "April1",
                                              "May1",       "June1",     "July1",     "August1",
                                              "September1", "October1",  "November1", "December1"};
  for (int i = 1; i <= 12; ++i) {
    QAction* item = PopupMonths->addAction(QLocale(QLocale::English).standaloneMonthName(i));
    item->setObjectName(QLatin1String(kMonthItems[i - 1]));
    item->setData(i);  // the tag
  }
  edtYears = Named(new QComboBox(pnlMonth), "edtYears");
  edtYears->setEditable(false);
  edtYears->setMaxVisibleItems(20);
  edtYears->setToolTip(
      QStringLiteral("Select the year in which you want to go to and view its transactions."));
  btnLessDate = Named(new QPushButton(QStringLiteral("<"), pnlMonth), "btnLessDate");
  btnLessDate->setToolTip(QStringLiteral("Go to the previous month"));
  btnToday = Named(new QPushButton(QStringLiteral("Today"), pnlMonth), "btnToday");
  btnToday->setToolTip(QStringLiteral("Go to the current month"));
  btnMoreDate = Named(new QPushButton(QStringLiteral(">"), pnlMonth), "btnMoreDate");
  btnMoreDate->setToolTip(QStringLiteral("Go to the next month"));
  for (QPushButton* b : {btnLessDate, btnMoreDate}) b->setFixedWidth(28);
  btnToday->setFixedWidth(56);
  m->addWidget(btnMonths);
  m->addWidget(edtYears);
  m->addSpacing(4);
  m->addWidget(btnLessDate);
  m->addWidget(btnToday);
  m->addWidget(btnMoreDate);
  h->addWidget(pnlMonth);

  connect(cmbAccounts, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbAccountsChange);
  connect(edtYears, &QComboBox::currentIndexChanged, this, &TfrmMain::edtYearsChange);
  connect(btnMonths, &QToolButton::clicked, this, &TfrmMain::btnMonthsClick);
  connect(PopupMonths, &QMenu::triggered, this, &TfrmMain::PopulateMonth);
  connect(btnLessDate, &QPushButton::clicked, this, &TfrmMain::btnLessDateClick);
  connect(btnToday, &QPushButton::clicked, this, &TfrmMain::btnTodayClick);
  connect(btnMoreDate, &QPushButton::clicked, this, &TfrmMain::btnMoreDateClick);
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

void TfrmMain::BuildRegister(QWidget* parent) {
  auto* view = new TRegisterView(parent);
  // Up, Down, Home or Space on the row the cursor stands on (a month with one
  // transaction) select it, as a click on it does.
  view->rowKey = [this] {
    // The view may have no cursor of its own yet: the register's cursor row counts.
    const QModelIndex cursor = strGridTransactions->currentIndex();
    const int row = cursor.isValid() ? cursor.row() : m_cursorRow;
    if (m_movingCursor || row < 0 || row >= m_model->rowCount() || !m_model->Row(row).filled ||
        m_model->Row(row).t.TransactionID == m_currentTransaction)
      return;
    m_cursorRow = row;
    strGridTransactionsSelectCell(cursor.isValid() ? cursor.column() : 0, row);
  };
  strGridTransactions = Named(static_cast<QTableView*>(view), "strGridTransactions");
  QTableView* g = strGridTransactions;
  g->setModel(m_model);
  g->setItemDelegate(new TRegisterDelegate(g));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  g->setFont(font);
  g->setFrameShape(QFrame::NoFrame);
  g->setShowGrid(true);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab and Shift+Tab leave the grid for the next and previous control; the
  // arrow keys move within it.
  g->setTabKeyNavigation(false);
  g->setWordWrap(false);
  g->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  g->verticalHeader()->hide();
  g->verticalHeader()->setMinimumSectionSize(10);
  g->verticalHeader()->setDefaultSectionSize(18);
  g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  g->horizontalHeader()->setStretchLastSection(false);
  g->horizontalHeader()->setHighlightSections(false);
  g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  g->horizontalHeader()->setMinimumSectionSize(10);
  g->horizontalHeader()->setFixedHeight(20);
  InstallCellHint(g);

  lblNoTransactions = tw::ui::NewEmptyGridNotice(
      QStringLiteral("No Transactions are present in this account or during this month."), parent,
      "lblNoTransactions");

  m_registerStack = new QStackedLayout;
  m_registerStack->addWidget(lblNoTransactions);
  m_registerStack->addWidget(strGridTransactions);
  m_registerStack->setCurrentWidget(lblNoTransactions);

  connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (m_movingCursor || !current.isValid() || current.row() == m_cursorRow) return;
            m_cursorRow = current.row();
            strGridTransactionsSelectCell(current.column(), current.row());
          });
  // A click on the row the cursor already stands on selects it too (a month
  // with one transaction shows none current until the user picks it).
  connect(g, &QTableView::pressed, this, [this](const QModelIndex& index) {
    if (!m_movingCursor && index.isValid() && index.row() == m_cursorRow)
      strGridTransactionsSelectCell(index.column(), index.row());
  });
}

void TfrmMain::BuildEntryPanel(QWidget* parent) {
  TEntryPanel::THost host;
  host.currentTransaction = [this] { return m_currentTransaction; };
  host.accountName = [this] {
    return cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
  };
  host.accountId = [this] { return SelectedAccountId(); };
  host.applyTransferList = [this] { ApplyTransferList(); };
  entry = new TEntryPanel(parent, std::move(host));
  // The panel's handlers already report errors; these run inside them.
  connect(entry, &TEntryPanel::Saved, this, &TfrmMain::ShowSavedEntry);
  connect(entry, &TEntryPanel::Cancelled, this, [this] {
    m_currentTransaction = -1;
    m_model->SetCurrentTransaction(-1);
    SetEditMode(TEditMode::Browse);
    LoadRegister();
    FocusRegister();
  });
  connect(entry, &TEntryPanel::NewRequested, this, &TfrmMain::tbNewClick);
  connect(entry, &TEntryPanel::EditRequested, this, &TfrmMain::tbEditClick);
  connect(entry, &TEntryPanel::ItemEditorClosed, this, &TfrmMain::AfterItemEditor);
  connect(entry, &TEntryPanel::WarningHidden, this,
          [this] { strGridTransactions->viewport()->update(); });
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
  on(strGridTransactions, &QTableView::doubleClicked, &TfrmMain::strGridTransactionsDblClick);
  on(MarkAsUnset, &QAction::triggered, &TfrmMain::MarkAsUnsetClick);
  on(MarkAsCleared1, &QAction::triggered, &TfrmMain::MarkAsCleared1Click);
  on(MarkedAsCleared1, &QAction::triggered, &TfrmMain::MarkedAsCleared1Click);
  on(MarkasReconciled1, &QAction::triggered, &TfrmMain::MarkasReconciled1Click);
  on(Find1, &QAction::triggered, &TfrmMain::Find1Click);
  on(Import1, &QAction::triggered, &TfrmMain::Import1Click);
  on(ImportBankStatement1, &QAction::triggered, &TfrmMain::ImportBankStatement1Click);
  // The grid's pop-up menu; a register without transactions shows one empty row.
  TExportMenu::Install(strGridTransactions,
                       [this] { return m_model->IsEmpty() ? 0 : m_model->rowCount(); });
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
  for (QAction* a :
       {tbNew, tbEdit, tbDelete, tbReports, NewTransaction1, EditTransaction1, DeleteTransaction1})
    a->setEnabled(browse);
  btnNewAccount->setEnabled(browse);
  cmbAccounts->setEnabled(browse);
  pnlMonth->setEnabled(browse);
  strGridTransactions->setEnabled(browse);
  entry->SetEditMode(mode);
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
  FitRegisterColumns();
}

// ---------------------------------------------------------------- window position

QString TfrmMain::WindowPositionPrefix() {
  QSize screen(1024, 768);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
  return QStringLiteral("Tillwick%1x%2").arg(screen.width()).arg(screen.height());
}

void TfrmMain::ReadWindowPosition() {
  const QString section = QStringLiteral("WindowPosition");
  const QString prefix = WindowPositionPrefix();
  const QString folder = InstallationFolder();
  int v[5];
  const char* const keys[5] = {"Left", "Top", "Width", "Height", "State"};
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    v[i] = ReadIniValue(section, prefix + QLatin1String(keys[i]), folder).toInt(&ok);
    if (!ok) return;
  }
  if (v[2] <= 0 || v[3] <= 0) return;
  setGeometry(v[0], v[1], std::max(v[2], 790), v[3]);
  // A window left minimised comes back normal; a maximised one maximised.
  if (v[4] == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::WriteWindowPosition() {
  const QString section = QStringLiteral("WindowPosition");
  const QString prefix = WindowPositionPrefix();
  const QString folder = InstallationFolder();
  const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
  const int state = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
  const std::pair<const char*, int> values[5] = {{"Left", r.left()},
                                                 {"Top", r.top()},
                                                 {"Width", r.right() - r.left() + 1},
                                                 {"Height", r.bottom() - r.top() + 1},
                                                 {"State", state}};
  bool ok = true;
  for (const auto& [key, value] : values)
    ok = WriteIniValue(section, prefix + QLatin1String(key), QString::number(value), folder) && ok;
  if (!ok)
    ShowUserMessage(QStringLiteral("Could not write to settings file"), TMessageKind::Warning);
}
