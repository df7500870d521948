/*
 * Shows a modal table of account balances with a total row, or a notice when there are no accounts
 * to list. The constructor builds the empty widgets; the first showEvent centres the dialog and
 * calls FormActivate, which reads the summary and fills the table. FitColumns then sizes the two
 * columns, and resizeEvent calls it again while the table is visible. It reads the header items,
 * so FormActivate must have created them before.
 */
#include "reports/uaccountsummary.h"

#include "engine/ureportqueries.h"
#include "store/udatamodule.h"
#include "ui/uwidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Makes a cell that is enabled but neither selectable nor editable. The caller passes it to
// setItem, and the table then owns it.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment align, bool bold) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled);
  item->setTextAlignment(align | Qt::AlignVCenter);
  if (bold) {
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
  }
  return item;
}

}  // namespace

// CustomizeWindowHint drops the default title bar buttons and leaves just the title, so the dialog
// is closed with OK or Escape.
TfrmAccountSummary::TfrmAccountSummary(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmAccountSummary"));
  setWindowTitle(QStringLiteral("Account Summary"));
  setModal(true);

  StringGridAccounts = new QTableWidget(this);
  StringGridAccounts->setObjectName(QStringLiteral("StringGridAccounts"));
  StringGridAccounts->setToolTip(
      QStringLiteral("A summary of your accounts in you local currency"));
  StringGridAccounts->verticalHeader()->hide();
  StringGridAccounts->verticalHeader()->setDefaultSectionSize(20);
  StringGridAccounts->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGridAccounts->horizontalHeader()->setHighlightSections(false);
  StringGridAccounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridAccounts->setSelectionMode(QAbstractItemView::NoSelection);
  StringGridAccounts->setFocusPolicy(Qt::NoFocus);
  StringGridAccounts->setWordWrap(false);
  StringGridAccounts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  lblStatus = new QLabel(QStringLiteral("No Transactions present to calculate balance."), this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setAlignment(Qt::AlignCenter);
  lblStatus->setWordWrap(true);
  lblStatus->hide();
  Label1 = new QLabel(QStringLiteral("Values are in local currency"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  btnOK =
      tw::ui::MakeButton(this, "btnOK", QStringLiteral("OK"), QStringLiteral("Close this window"));
  btnOK->setDefault(true);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 8);
  v->addWidget(lblStatus);
  v->addWidget(StringGridAccounts, 1);
  v->addWidget(Label1);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  h->addWidget(btnOK);
  h->addStretch(1);
  v->addLayout(h);
  resize(420, 300);

  connect(btnOK, &QPushButton::clicked, this, &TfrmAccountSummary::btnOKClick);

  // Keyboard and reader: the grid is named and takes the focus, so its cells
  // can be read with the arrows; Tab leaves it.
  StringGridAccounts->setAccessibleName(QStringLiteral("Account balances"));
  // Joins the tooltip and the text of Label1, so both must be set before this point.
  StringGridAccounts->setAccessibleDescription(StringGridAccounts->toolTip() +
                                               QStringLiteral(". ") + Label1->text());
  StringGridAccounts->setFocusPolicy(Qt::StrongFocus);
  StringGridAccounts->setTabKeyNavigation(false);
}

void TfrmAccountSummary::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event can come again, for example when the window is restored. The flag is set before
  // the work starts, so neither a later nor a nested event centres or fills the dialog twice.
  if (m_filled) return;
  m_filled = true;
  tw::ui::CentreOnScreen(this);
  FormActivate();
}

void TfrmAccountSummary::FormActivate() {
  QTableWidget* g = StringGridAccounts;
  // clear() removes the header items as well as the cells, so the labels and the right alignment
  // of the second header are set again after it.
  g->clear();
  g->setColumnCount(2);
  g->setRowCount(0);
  g->setHorizontalHeaderLabels({QStringLiteral("Account Name"), QStringLiteral("Account Balance")});
  g->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // Read once, so the balances and the total are formatted with the same number of decimals.
  const int digits = TMyDataModule::CurrentDigits();
  const TAccountSummary summary = AccountSummary();
  for (const TAccountBalance& line : summary.Lines) {
    const int row = g->rowCount();
    g->insertRow(row);
    g->setItem(row, 0, Cell(SummaryNameText(line.Name), Qt::AlignLeft, false));
    g->setItem(row, 1, Cell(SummaryAmountText(line.Balance, digits), Qt::AlignRight, false));
  }
  const bool any = !summary.Lines.empty();
  // Exactly one of the table and the notice is shown, depending on whether the summary has lines.
  g->setVisible(any);
  lblStatus->setVisible(!any);
  if (any) {
    // The total row: an empty name, drawn in bold.
    const int row = g->rowCount();
    g->insertRow(row);
    g->setItem(row, 0, Cell(QString(), Qt::AlignLeft, true));
    // The cell is blank on screen, so a screen reader gets the word "Total" from this role.
    g->item(row, 0)->setData(Qt::AccessibleTextRole, QStringLiteral("Total"));
    g->setItem(row, 1, Cell(SummaryAmountText(summary.Total, digits), Qt::AlignRight, true));
    // Comes after the total row is in place, because its bold amount may be the widest text in the
    // column.
    FitColumns();
  }
}

// Gives each column the width of its widest text, held close to half of the viewport. Each cell is
// measured in its own font, since the bold total needs more room than plain text of the same
// length.
void TfrmAccountSummary::FitColumns() {
  QTableWidget* g = StringGridAccounts;
  const int half = g->viewport()->width() / 2;
  for (int c = 0; c < 2; ++c) {
    int widest = g->fontMetrics().horizontalAdvance(g->horizontalHeaderItem(c)->text());
    for (int r = 0; r < g->rowCount(); ++r) {
      const QTableWidgetItem* item = g->item(r, c);
      if (!item) continue;
      widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(item->text()));
    }
    // With a viewport of 400 the half is 200: a widest text of 150 is raised to 185 and one of 300
    // is cut to 200, giving columns of 189 and 204. The lower limits of 0 keep the bounds in order
    // in a very narrow window, as clamp requires.
    const int width = std::clamp(widest, std::max(half - 15, 0), std::max(half, 0)) + 1 + 3;
    g->setColumnWidth(c, width);
  }
}

void TfrmAccountSummary::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A hidden table is left alone. Before the first show the header items that FitColumns reads do
  // not exist yet, and without accounts there is nothing to fit.
  if (StringGridAccounts->isVisible()) FitColumns();
}

void TfrmAccountSummary::btnOKClick() { accept(); }
