/*
 * Runs a modal report window whose controls are its filter. The constructor builds and connects
 * the controls but loads no transactions; the first showing runs FormActivate, which fills the
 * lists and then calls PopulateReport. From then on a new date, payee, category or account ends in
 * PopulateReport, which turns the controls into a TRegisterFilter and loads m_model with it. Grid,
 * search, export and preview share that one model. The flags m_filling and m_activated hold back
 * loads and column fitting until the lists are ready.
 */
#include "reports/ureporting.h"

#include "engine/ulookups.h"
#include "engine/ureportqueries.h"
#include "ui/ubusycursor.h"
#include "reports/rpt_defaultreport.h"
#include "reports/ucalendarkey.h"
#include "reports/udaterange.h"
#include "store/udatamodule.h"
#include "store/uscopeguard.h"
#include "tools/ucellhint.h"
#include "tools/ugridexport.h"
#include "ui/ucombo.h"
#include "ui/uregistermodel.h"
#include "ui/ugridfit.h"
#include "ui/uwidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// FillWithAll inserts this text and GetFilter compares against it: the entry is recognised by its
// text, not by its index, so both must take it from here.
QString AllEntry() { return QStringLiteral("<ALL>"); }

namespace {

using tw::ui::NewLabel;

// The size policy bases the width hint on the 14 characters set here, not on the longest entry, so
// a very long payee name cannot push the window wider.
QComboBox* NewList(QWidget* parent, const char* name, const QString& hint) {
  auto* c = tw::ui::NewDropDown(parent, name, hint);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(14);
  return c;
}

// The names of a table with "<ALL>" on top, selected.
void FillWithAll(QComboBox* combo, const TNameTable& table) {
  FillNameCombo(combo, table);
  // Inserted after the names, so it lands above them and moves each one down by one; index 0 is
  // then this entry.
  combo->insertItem(0, AllEntry());
  combo->setCurrentIndex(0);
}

constexpr int kButtonWidth = 75;

// The report grid's own cell alignment over the register model's colours.
class TReportCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The base call comes first because it fills the option from the model, alignment included; the
  // grid's own choice then overwrites it. The column rule gives the horizontal part alone, so the
  // vertical centring is added here.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment =
        TfrmReportCentre::strGridTransactionsGetAlignment(index.column()) | Qt::AlignVCenter;
  }
};

}  // namespace

TfrmReportCentre::TfrmReportCentre(QWidget* parent, QDate today)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_today(today) {
  setObjectName(QStringLiteral("frmReportCentre"));
  setWindowTitle(QStringLiteral("Report Centre"));
  setModal(true);
  setMinimumSize(790, 420);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  Label4 = NewLabel(QStringLiteral(" Reporting Options"), this, "Label4");
  {
    QFont f = Label4->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    Label4->setFont(f);
    // A QLabel leaves its background unpainted by default; without this the dark Window colour
    // below would not show behind the white text.
    Label4->setAutoFillBackground(true);
    QPalette p = Label4->palette();
    p.setColor(QPalette::Window, QColor(0, 51, 102));
    p.setColor(QPalette::WindowText, Qt::white);
    Label4->setPalette(p);
    Label4->setMinimumHeight(26);
  }
  v->addWidget(Label4);

  auto* options = new QWidget(this);
  auto* g = new QGridLayout(options);
  g->setContentsMargins(10, 8, 10, 8);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(6);
  Label7 = NewLabel(QStringLiteral("Select the date range to generate the report from"), options,
                    "Label7");
  Label5 = NewLabel(QStringLiteral("From"), options, "Label5");
  Label6 = NewLabel(QStringLiteral("to"), options, "Label6");
  m_dates = std::make_unique<TDateRangePicker>(options);
  dtFrom = m_dates->From();
  dtTo = m_dates->To();
  Label1 = NewLabel(QStringLiteral("Choose a payee"), options, "Label1");
  cmbPayee = NewList(options, "cmbPayee", QStringLiteral("Filter by Payee or choose all"));
  Label2 = NewLabel(QStringLiteral("Choose a category"), options, "Label2");
  cmbCategory = NewList(options, "cmbCategory", QStringLiteral("Filter by Category or choose all"));
  Label9 = NewLabel(QStringLiteral("Choose an account"), options, "Label9");
  cmbAccount = NewList(options, "cmbAccount",
                       QStringLiteral("Choose an account from the list or select all"));
  // The buddies are what make the mnemonics set later in SetUpKeyboardAndReader move the focus; a
  // label without one would just show an underlined letter.
  Label5->setBuddy(dtFrom);
  Label6->setBuddy(dtTo);
  Label1->setBuddy(cmbPayee);
  Label2->setBuddy(cmbCategory);
  Label9->setBuddy(cmbAccount);

  QHBoxLayout* dates = DateRangeRow(Label5, dtFrom, Label6, dtTo);
  dates->addStretch(1);
  g->addWidget(Label7, 0, 0);
  g->addLayout(dates, 1, 0);
  g->addWidget(Label1, 0, 1);
  g->addWidget(cmbPayee, 1, 1);
  g->addWidget(Label2, 0, 2);
  g->addWidget(cmbCategory, 1, 2);
  g->addWidget(Label9, 0, 3);
  g->addWidget(cmbAccount, 1, 3);
  // Spare width is shared 2:1:1:1, so the date column, which holds two boxes, grows twice as fast
  // as each list.
  g->setColumnStretch(0, 2);
  for (int c = 1; c <= 3; ++c) g->setColumnStretch(c, 1);
  v->addWidget(options);

  m_model = new TRegisterModel(this);
  m_model->setObjectName(QStringLiteral("ReportModel"));
  m_fitter = new TColumnFitter(m_model);
  strGridTransactions = new QTableView(this);
  strGridTransactions->setObjectName(QStringLiteral("strGridTransactions"));
  QTableView* grid = strGridTransactions;
  SetUpRegisterView(grid, m_model);
  // Set after SetUpRegisterView, so this delegate is the one in force whatever that call
  // installed.
  grid->setItemDelegate(new TReportCellDelegate(grid));
  InstallCellHint(grid);
  // The row count is asked for through a function, so the menu sees the rows of the moment; an
  // empty model counts as 0 whatever rowCount() says.
  ExportMenu =
      TExportMenu::Install(grid, [this] { return m_model->IsEmpty() ? 0 : m_model->rowCount(); });

  lblNoTransactions = tw::ui::NewEmptyGridNotice(
      QStringLiteral("No Transactions are present with the selected filter(s)."), this,
      "lblNoTransactions");
  m_gridStack = NewGridStack(grid, lblNoTransactions);
  v->addLayout(m_gridStack, 1);

  m_bottom = new QWidget(this);
  m_bottom->setObjectName(QStringLiteral("pnlBottom"));
  m_bottom->setFixedHeight(44);
  auto* h = new QHBoxLayout(m_bottom);
  // The right 210 pixels belong to "&Preview" and "&Close", placed by FormResize.
  h->setContentsMargins(10, 6, 210, 6);
  h->setSpacing(6);
  Label3 = NewLabel(QStringLiteral("Search Filter"), m_bottom, "Label3");
  edtSearch = new QLineEdit(m_bottom);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setMaxLength(100);
  edtSearch->setToolTip(QStringLiteral("Search for a particular entry or entries"));
  Label3->setBuddy(edtSearch);
  Label8 = NewLabel(QStringLiteral("Search in"), m_bottom, "Label8");
  cmbColNames = NewList(m_bottom, "cmbColNames", QStringLiteral("Where do you wish to search?"));
  cmbColNames->setMinimumContentsLength(9);
  Label8->setBuddy(cmbColNames);
  btnSearch = tw::ui::MakeButton(m_bottom, "btnSearch", QStringLiteral("Search"),
                                 QStringLiteral("Search for the entered details"));
  btnCancel = tw::ui::MakeButton(m_bottom, "btnCancel", QStringLiteral("Cancel"));
  // This button and the next are children of the strip but are not added to its layout, so nothing
  // but FormResize gives them a place.
  btnPreview = tw::ui::MakeButton(m_bottom, "btnPreview", QStringLiteral("&Preview"),
                                  QStringLiteral("Preview the report"));
  btnClose = tw::ui::MakeButton(m_bottom, "btnClose", QStringLiteral("&Close"),
                                QStringLiteral("Close this window"));
  h->addWidget(Label3);
  h->addWidget(edtSearch, 1);
  h->addSpacing(6);
  h->addWidget(Label8);
  h->addWidget(cmbColNames);
  h->addWidget(btnSearch);
  h->addWidget(btnCancel);
  v->addWidget(m_bottom);

  // FormCreate: the search columns are the register's ten headers, "Date" chosen.
  cmbColNames->addItems(TRegisterModel::Headers());
  cmbColNames->setCurrentIndex(1);

  // A date taken (and the range kept in order) refills the grid.
  connect(m_dates.get(), &TDateRangePicker::RangeTaken, this, &TfrmReportCentre::PopulateReport);
  connect(cmbPayee, &QComboBox::currentIndexChanged, this, &TfrmReportCentre::cmbPayeeChange);
  connect(cmbCategory, &QComboBox::currentIndexChanged, this, &TfrmReportCentre::cmbCategoryChange);
  connect(cmbAccount, &QComboBox::currentIndexChanged, this, &TfrmReportCentre::cmbAccountChange);
  connect(btnSearch, &QPushButton::clicked, this, &TfrmReportCentre::btnSearchClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmReportCentre::btnCancelClick);
  connect(btnPreview, &QPushButton::clicked, this, &TfrmReportCentre::btnPreviewClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmReportCentre::Close1Click);
  connect(edtSearch, &QLineEdit::returnPressed, this, &TfrmReportCentre::btnSearchClick);

  resize(960, 600);
  // Resizing a hidden window delivers its resize event no sooner than the showing, so the two
  // hand-placed buttons are positioned here directly.
  FormResize();
  SetUpKeyboardAndReader();
}

void TfrmReportCentre::SetUpKeyboardAndReader() {
  // Each label's mnemonic moves the focus to its box; the letters leave
  // "&Preview" and "&Close" theirs.
  const std::pair<QLabel*, const char*> captions[] = {{Label5, "&From"},
                                                      {Label6, "&to"},
                                                      {Label1, "Choose a pa&yee"},
                                                      {Label2, "Choose a cate&gory"},
                                                      {Label9, "Choose an &account"},
                                                      {Label3, "&Search Filter"},
                                                      {Label8, "Search &in"}};
  for (const auto& [label, caption] : captions) label->setText(QLatin1String(caption));
  // The grid is one stop: Tab leaves it, the arrows move within it. The
  // pickers' calendars open by keys.
  strGridTransactions->setAccessibleName(QStringLiteral("Transactions"));
  strGridTransactions->setTabKeyNavigation(false);
  new tw::reports::TCalendarKey(dtFrom);
  new tw::reports::TCalendarKey(dtTo);
}

// The test is a range, both ends included, so it relies on the pay, receive and balance columns
// standing next to each other in the register.
Qt::Alignment TfrmReportCentre::strGridTransactionsGetAlignment(int column) {
  return column >= TRegisterModel::colPay && column <= TRegisterModel::colBalance ? Qt::AlignRight
                                                                                  : Qt::AlignLeft;
}

TfrmReportCentre::~TfrmReportCentre() {
  // QDialog's destructor hides the window, which takes the focus from its
  // boxes: nothing they send may reach this half-destroyed window.
  DisconnectChildren(this);
}

// The values are just stored; the first FormActivate reads them, and a call after that changes
// nothing in the window. A name given here wins over the id, which is looked up when the name is
// empty.
void TfrmReportCentre::SetStartingAccount(std::int32_t id, const QString& name) {
  m_startId = id;
  m_startName = name;
}

void TfrmReportCentre::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TfrmReportCentre::FormActivate() {
  // The defaults belong to the opening: closing the preview (which activates
  // the window again) keeps the user's filters.
  if (m_activated) return;
  {
    // Cleared however the fill ends: a fill that throws leaves the lists
    // answering, and the next activation fills them again.
    const tw::TFlagScope filling(m_filling);
    // The blockers silence the three lists while they are filled. The date picker has no blocker:
    // should SetYear announce a range, PopulateReport returns early because m_filling is set.
    // Either way the opening costs one load, made after this block.
    const QSignalBlocker b3(cmbPayee), b4(cmbCategory), b5(cmbAccount);
    m_dates->SetYear(m_today.year());
    FillWithAll(cmbPayee, NameTables::Payees);
    FillWithAll(cmbCategory, NameTables::Categories);
    // Accounts get no "<ALL>" entry, since the running balance belongs to a single account.
    FillNameCombo(cmbAccount, NameTables::Accounts);
    QString start = m_startName;
    if (start.isEmpty() && m_startId >= 0) start = NameById(NameTables::Accounts, m_startId);
    SelectComboName(cmbAccount, start);
  }
  // Set once the lists are complete but before the load, so an error in the load does not make the
  // next activation reset the filters.
  m_activated = true;
  PopulateReport();
}

TRegisterFilter TfrmReportCentre::GetFilter() const {
  TRegisterFilter f;
  // With no account selected the name stays empty and the id becomes -1, without a lookup.
  const QString account = cmbAccount->currentIndex() >= 0 ? cmbAccount->currentText() : QString();
  f.accountName = account;
  f.accountId = account.isEmpty() ? -1 : IdByName(NameTables::Accounts, account);
  // For "<ALL>" the field is left at its default in TRegisterFilter, which stands for no
  // restriction; the category below works the same way.
  if (cmbPayee->currentText() != AllEntry())
    f.payeeId = IdByName(NameTables::Payees, cmbPayee->currentText());
  if (cmbCategory->currentText() != AllEntry())
    f.categoryId = IdByName(NameTables::Categories, cmbCategory->currentText());
  // The range rules keep From <= To; both days count.
  f.from = dtFrom->date();
  f.to = dtTo->date();
  // A last guard for a reversed range: From 10 May with To 3 May becomes the single day 10 May.
  if (f.to < f.from) f.to = f.from;
  return f;
}

void TfrmReportCentre::PopulateReport() {
  // Signals sent while FormActivate is still filling the controls must not load with a half-set
  // filter.
  if (m_filling) return;
  const tw::ui::TBusyCursor busy;
  // The digits are renewed with each load, so a changed setting shows at the next refill; without
  // a data module the model keeps those it has.
  if (const TMyDataModule* dm = TMyDataModule::Instance()) m_model->SetDigits(dm->Digits());
  // The rows and the opening balance (the account's own balance at the end of
  // the day before From, whatever the payee and category filters), then the
  // running balances.
  ::LoadRegister(*m_model, GetFilter());
  const bool any = !m_model->IsEmpty();
  // The casts give both branches the common type QWidget*, which the conditional needs for two
  // different widget classes.
  m_gridStack->setCurrentWidget(any ? static_cast<QWidget*>(strGridTransactions)
                                    : static_cast<QWidget*>(lblNoTransactions));
  FitColumns();
}

// The outer layout has no side margins, so the window's width is also the width open to the grid.
// The height comes from the stack, which holds its place whichever page is showing.
void TfrmReportCentre::FitColumns() {
  m_fitter->Fit(strGridTransactions, width(), m_gridStack->geometry().height());
}

void TfrmReportCentre::cmbPayeeChange() { PopulateReport(); }
void TfrmReportCentre::cmbCategoryChange() { PopulateReport(); }
void TfrmReportCentre::cmbAccountChange() { PopulateReport(); }

// Works on the loaded rows without asking the store again. The list was filled from the register's
// headers in order, so its index is also the column number to search.
void TfrmReportCentre::btnSearchClick() {
  const tw::ui::TBusyCursor busy;
  // Kept rows keep the balances they had in the full list.
  m_model->KeepRowsContaining(cmbColNames->currentIndex(), edtSearch->text());
  FitColumns();
}

// Undoes a search by loading afresh with the current filter; the window stays open and the search
// text remains in its box.
void TfrmReportCentre::btnCancelClick() { PopulateReport(); }

void TfrmReportCentre::btnPreviewClick() {
  const QString account = cmbAccount->currentText();
  // The report takes the model itself, so after a search it lists the rows that were kept. The
  // titles are read from the controls at this moment.
  TrptDefaultReport report(*m_model);
  report.qrPageTitle = ListingPageTitle(account, {dtFrom->date(), dtTo->date()});
  report.qrTitle = ListingTitle(account);
  report.Preview(this);
}

void TfrmReportCentre::Close1Click() { accept(); }

void TfrmReportCentre::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
  // Before the first activation there are no loaded rows to fit; PopulateReport fits the columns
  // itself after loading.
  if (m_activated) FitColumns();
}

// At a width of 960 "&Preview" spans 760 to 835 and "&Close" 860 to 935. The layout beside them
// ends at 750, so 10 pixels stay free; changing an offset here means changing the strip's right
// margin too.
void TfrmReportCentre::FormResize() {
  // "&Preview" 200 and "&Close" 100 pixels in from the right edge.
  const int w = width();
  // Centres the button in the strip: with a height of 44 and a button of 24, y is 10.
  const int y = (m_bottom->height() - btnPreview->sizeHint().height()) / 2;
  btnPreview->setGeometry(w - 200, y, kButtonWidth, btnPreview->sizeHint().height());
  btnClose->setGeometry(w - 100, y, kButtonWidth, btnClose->sizeHint().height());
}
