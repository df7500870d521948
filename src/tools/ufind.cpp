/*
 * Walks one column of a grid's model row by row from the current row and makes the first matching
 * row current, so the grid's own current index is the only search position kept between two
 * presses of Find Next. The constructor builds the widgets and has FormCreate set the starting
 * choices. A press first asks whether an entry is being edited, then hands the widgets' values to
 * NextMatch, and either moves the grid or says that nothing more was found.
 */
#include "tools/ufind.h"

#include "store/uprompt.h"
#include "ui/uwidgets.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using tw::ui::Named;

// The grid pointer is kept but not owned, and it may be null: the methods that read it check
// first. CustomizeWindowHint drops the default title bar buttons.
TFind::TFind(QTableView* grid, std::function<bool()> editing, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      m_grid(grid),
      m_editing(std::move(editing)) {
  setObjectName(QStringLiteral("Find"));
  setWindowTitle(QStringLiteral("Find"));
  setModal(true);

  GroupBox1 = Named(new QGroupBox(QStringLiteral("Enter text to find"), this), "GroupBox1");
  edtFind = Named(new QLineEdit(GroupBox1), "edtFind", "Enter any text here");
  chkExact = Named(new QCheckBox(QStringLiteral("Exact Phrase"), GroupBox1), "chkExact",
                   "Search the exact text as it has been entered");
  // Both radio buttons have GroupBox1 as parent, so Qt makes them exclusive: checking one clears
  // the other, and reading rdDown alone gives the direction.
  rdUp = Named(new QRadioButton(QStringLiteral("Up"), GroupBox1), "rdUp", "Search backward");
  rdDown = Named(new QRadioButton(QStringLiteral("Down"), GroupBox1), "rdDown", "Search forward");
  lblSearchIn = Named(new QLabel(QStringLiteral("Search in"), GroupBox1), "lblSearchIn");
  cmbColNames =
      tw::ui::NewDropDown(GroupBox1, "cmbColNames", "Which field do you wish to search in?");
  lblSearchIn->setBuddy(cmbColNames);
  btnFindNext = Named(new QPushButton(QStringLiteral("&Find Next"), this), "btnFindNext",
                      "Find the next item");
  btnClose =
      Named(new QPushButton(QStringLiteral("&Close"), this), "btnClose", "Close this window");
  // Enter in the text box finds the next match.
  btnFindNext->setDefault(true);

  auto* box = new QGridLayout(GroupBox1);
  box->addWidget(edtFind, 0, 0, 1, 4);
  box->addWidget(chkExact, 1, 0, 1, 2);
  box->addWidget(rdUp, 1, 2);
  box->addWidget(rdDown, 1, 3);
  box->addWidget(lblSearchIn, 2, 0);
  box->addWidget(cmbColNames, 2, 1, 1, 3);
  box->setColumnStretch(1, 1);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnFindNext);
  buttons->addWidget(btnClose);
  buttons->addStretch();

  auto* main = new QHBoxLayout(this);
  main->addWidget(GroupBox1, 1);
  main->addLayout(buttons);

  connect(btnFindNext, &QPushButton::clicked, this, &TFind::btnFindNextClick);
  connect(btnClose, &QPushButton::clicked, this, &TFind::btnCloseClick);
  FormCreate();
  // The larger of each dimension is taken: a hint of 300 by 120 gives a window of 360 by 120.
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

  // The text box sits under the group box's caption, which names it; the
  // window closes with Escape and Find Next answers Enter.
  edtFind->setAccessibleName(GroupBox1->title());
}

void TFind::Execute(QTableView* grid, std::function<bool()> editing, QWidget* parent) {
  TFind dialog(grid, std::move(editing), parent);
  dialog.exec();
}

void TFind::FormCreate() {
  edtFind->clear();
  chkExact->setChecked(false);
  rdDown->setChecked(true);
  cmbColNames->clear();
  if (const QAbstractItemModel* model = m_grid ? m_grid->model() : nullptr)
    for (int c = 0; c < model->columnCount(); ++c)
      cmbColNames->addItem(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
  // Starts on the second column where there is one: three columns give min(1, 2) = 1, a single
  // column gives 0, and none gives -1, which NextMatch turns down.
  cmbColNames->setCurrentIndex(std::min(1, cmbColNames->count() - 1));
}

void TFind::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, not on the window that opened it.
  if (QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  edtFind->setFocus(Qt::OtherFocusReason);
}

// Begins one row past the current one, so a repeated search does not find the same row again. From
// row 4 a search up tries 3, 2, 1 and 0. Without a current row a search down starts at row 0,
// while one up starts at -2 and ends at once with -1.
int TFind::NextMatch(int column, const QString& text, bool exact, bool down) const {
  const QAbstractItemModel* model = m_grid ? m_grid->model() : nullptr;
  if (!model || column < 0 || column >= model->columnCount()) return -1;
  const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
  const int step = down ? 1 : -1;
  // Rows of the model lie below the header, which is never searched.
  for (int r = current + step; r >= 0 && r < model->rowCount(); r += step) {
    const QString cell = model->data(model->index(r, column), Qt::DisplayRole).toString();
    // Both compare with regard to case; an empty text is found only as an exact phrase.
    if (exact ? cell == text : (!text.isEmpty() && cell.contains(text, Qt::CaseSensitive)))
      return r;
  }
  return -1;
}

void TFind::btnFindNextClick() {
  // Without a callback a disabled grid counts as being edited, and so does a null one.
  const bool editing = m_editing ? m_editing() : !(m_grid && m_grid->isEnabled());
  if (editing) {
    // The register is locked while an entry is open; nothing can be found.
    UserPrompt().ShowBox(TBoxKind::Warning, ApplicationTitle(),
                         QStringLiteral("You cannot be editing a transaction, when seaching."));
    return;
  }
  const int row = NextMatch(cmbColNames->currentIndex(), edtFind->text(), chkExact->isChecked(),
                            rdDown->isChecked());
  if (row < 0) {
    UserPrompt().ShowBox(TBoxKind::Information, ApplicationTitle(),
                         QStringLiteral("No more entries found."));
    return;
  }
  // A row of 0 or more proves that grid and model exist, since NextMatch gives -1 without them.
  // The current column is kept, and the new row is where the next press starts from.
  const QModelIndex current = m_grid->currentIndex();
  const QModelIndex target = m_grid->model()->index(row, current.isValid() ? current.column() : 0);
  m_grid->setCurrentIndex(target);
  m_grid->scrollTo(target);
}

void TFind::btnCloseClick() { close(); }
