// The find dialog driven as a user would, over a table view: its controls,
// the searches down and up, exact phrases, no wrapping, the header never
// searched, and the refusal while an entry is open.
#include "common/accessibility.h"
#include "common/modal.h"
#include "common/scriptedprompt.h"
#include "tools/ufind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The position in this list is the column number used throughout: the model takes its labels from
// it, and the opening test expects the dialog's column box to hold the same names in the same
// order.
const QStringList kHeaders = {"Number", "Date", "Payee",  "Category",   "Note",
                              "C",      "T",    "Pay - ", "Receive + ", "Balance "};
// Indexes into kHeaders, so kHeaders[kPayee] is "Payee". They serve both as model columns and as
// positions in the dialog's column box, and must move together with the header list.
constexpr int kPayee = 2, kDate = 1, kNote = 4;

// A click on a check box's or radio button's indicator.
void ClickBox(QAbstractButton* b) {
  // The click lands 6 pixels from the left edge at half height. A click at the centre, the default
  // of QTest, can miss when the widget is stretched wider than its text, and the state would then
  // stay as it was.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Holds a small grid and the recorded messages for each test. Tests place the current row, run a
// search in the dialog, then judge it by the row the grid ends on and by the boxes shown.
class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each row serves a case: rows 1 and 2 differ just in letter case, row 3 is exactly "Shop"
    // with no date, row 4 has an empty payee and "Shop" in the note. Row 0 carries the word
    // "Payee" in its note, which is also a column title. Changing a cell shifts the expected rows
    // in the step table.
    const std::vector<QStringList> rows = {
        {"1", "01/03/2024", "Baker", "Food", "Payee"},
        {"2", "02/03/2024", "coffee shop", "Food", ""},
        {"3", "02/03/2024", "Coffee Shop", "Food", "Milk, bread"},
        {"4", "", "Shop", "", ""},
        {"5", "09/03/2024", "", "", "Shop"},
    };
    model.setColumnCount(kHeaders.size());
    model.setHorizontalHeaderLabels(kHeaders);
    for (const QStringList& r : rows) {
      // The rows above give five cells and the remaining columns get empty items, so every cell of
      // the ten columns has an item. The model takes ownership of the items.
      QList<QStandardItem*> items;
      for (const QString& t : r) items << new QStandardItem(t);
      while (items.size() < kHeaders.size()) items << new QStandardItem(QString());
      model.appendRow(items);
    }
    grid.setModel(&model);
    // With whole rows selected, making a cell current selects its full row, which the
    // isRowSelected check in the step test relies on.
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.resize(600, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  // Column 0 is made current, whichever column is searched later; the tests compare rows alone.
  void SetCurrentRow(int row) { grid.setCurrentIndex(model.index(row, 0)); }
  int CurrentRow() const { return grid.currentIndex().row(); }

  // Opens the dialog as the menu command does and runs `act` inside it; the
  // dialog is closed with its Close button afterwards.
  void WithDialog(const std::function<void(TFind*)>& act, std::function<bool()> editing = {}) {
    // Shows that the action really ran. Without it a dialog that did not open would let every
    // check inside `act` be passed over in silence.
    bool ran = false;
    // The action is registered before Execute, because Execute does not return until the dialog
    // has closed. A failed ASSERT inside `act` leaves just that lambda, so Close is still clicked
    // and the test does not hang.
    WhenModal<TFind>([&](TFind* f) {
      act(f);
      ran = true;
      Click(f->btnClose);
    });
    TFind::Execute(&grid, std::move(editing), nullptr);
    EXPECT_TRUE(ran);
  }

  // Sets the controls with the mouse and keyboard and presses Find Next.
  static void Search(TFind* f, int column, const QString& text, bool exact, bool up) {
    // The box index equals the model column, so the kPayee style constants can be passed straight
    // in.
    f->cmbColNames->setCurrentIndex(column);
    f->edtFind->setFocus();
    // Typing adds to what is there, so the old text is selected and deleted first. With an empty
    // `text` no keys follow and the box stays empty, which the empty-text steps need.
    f->edtFind->selectAll();
    QTest::keyClick(f->edtFind, Qt::Key_Delete);
    QTest::keyClicks(f->edtFind, text);
    // A check box toggles on each click, so it is clicked just when its state differs. A radio
    // button that is already on stays on, so the direction needs no such test.
    if (f->chkExact->isChecked() != exact) ClickBox(f->chkExact);
    ClickBox(up ? f->rdUp : f->rdDown);
    Click(f->btnFindNext);
  }

  // Keeps plain message boxes and leaves out other recorded kinds, in the order shown since the
  // last Clear.
  QStringList Boxes() const {
    QStringList out;
    for (const auto& s : prompt.shown)
      if (s.what == TShownMessage::Box) out << s.text;
    return out;
  }

  TScriptedPrompt prompt;
  // Declared before the grid, so the grid is destroyed first; the view does not own its model.
  QStandardItemModel model;
  QTableView grid;
};

TEST_F(Find, OpensWithItsControlsAndTheGridsColumns) {
  WithDialog([&](TFind* f) {
    EXPECT_EQ(f->objectName(), "Find");
    EXPECT_EQ(f->windowTitle(), "Find");
    EXPECT_TRUE(f->isModal());
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowSystemMenuHint);
    const QRect screen = f->screen()->availableGeometry();
    // A distance of up to 2 is allowed because halving odd widths and heights rounds the two
    // centres differently.
    EXPECT_LE((f->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    // Entries pair by index with `texts` below, so both lists must grow together. The column box
    // has no caption of its own, so the text of its label stands in.
    struct Control {
      QWidget* w;
      const char* name;
      QString text, hint;
    } controls[] = {
        {f->GroupBox1, "GroupBox1", f->GroupBox1->title(), ""},
        {f->edtFind, "edtFind", f->edtFind->text(), "Enter any text here"},
        {f->chkExact, "chkExact", f->chkExact->text(),
         "Search the exact text as it has been entered"},
        {f->rdUp, "rdUp", f->rdUp->text(), "Search backward"},
        {f->rdDown, "rdDown", f->rdDown->text(), "Search forward"},
        {f->cmbColNames, "cmbColNames", f->lblSearchIn->text(),
         "Which field do you wish to search in?"},
        {f->btnFindNext, "btnFindNext", f->btnFindNext->text(), "Find the next item"},
        {f->btnClose, "btnClose", f->btnClose->text(), "Close this window"},
    };
    const QStringList texts = {"Enter text to find", "",           "Exact Phrase", "Up", "Down",
                               "Search in",          "&Find Next", "&Close"};
    for (size_t i = 0; i < std::size(controls); ++i) {
      // Looking up by object name and comparing pointers proves both the name and that the control
      // sits inside the dialog.
      EXPECT_EQ(f->findChild<QWidget*>(controls[i].name), controls[i].w) << controls[i].name;
      EXPECT_EQ(controls[i].text, texts[static_cast<int>(i)]) << controls[i].name;
      EXPECT_EQ(controls[i].w->toolTip(), controls[i].hint) << controls[i].name;
    }
    EXPECT_FALSE(f->chkExact->isChecked());
    EXPECT_TRUE(f->rdDown->isChecked());
    EXPECT_FALSE(f->rdUp->isChecked());
    EXPECT_FALSE(f->cmbColNames->isEditable());
    QStringList columns;
    for (int i = 0; i < f->cmbColNames->count(); ++i) columns << f->cmbColNames->itemText(i);
    EXPECT_EQ(columns, kHeaders);
    EXPECT_EQ(f->cmbColNames->currentIndex(), 1);
    // Qt reports a focus widget just for the active window, so the wait has to come before the
    // focus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_EQ(QApplication::focusWidget(), f->edtFind);  // ready for typing
  });
}

TEST_F(Find, SearchesMoveTheCurrentRowWithoutWrapping) {
  const QString none = QStringLiteral("No more entries found.");
  // The steps run in order inside one dialog. A step with start -2 depends on the row the step
  // before it reached, so it cannot be moved alone.
  struct Step {
    const char* what;
    int start;  // the current row before the search; -2 keeps the one reached
    int column;
    QString text;
    bool exact, up;
    int found;  // -1: "No more entries found." and the row stays
  } steps[] = {
      {"respects case: Coffee Shop, not coffee shop", 0, kPayee, "Shop", false, false, 2},
      {"the next one down", -2, kPayee, "Shop", false, false, 3},
      {"no wrap at the end", -2, kPayee, "Shop", false, false, -1},
      {"Down from the last row", 4, kPayee, "Baker", false, false, -1},
      {"an exact phrase is the whole cell", 0, kPayee, "Shop", true, false, 3},
      {"exact phrases respect case too", 0, kPayee, "coffee Shop", true, false, -1},
      {"empty text never matches as a part", 0, kPayee, "", false, false, -1},
      {"empty exact text: the first empty cell", 0, kPayee, "", true, false, 4},
      {"empty exact text in another column", 0, kDate, "", true, false, 3},
      {"up from the last row", 4, kPayee, "Shop", false, true, 3},
      {"further up", -2, kPayee, "Shop", false, true, 2},
      {"up stops at the first row", -2, kPayee, "Shop", false, true, -1},
      {"up never reaches the header", 2, kPayee, "Payee", true, true, -1},
      {"the chosen column only", 0, kNote, "Shop", false, false, 4},
      {"a text found nowhere", 0, kPayee, "Grocer", false, false, -1},
  };
  // A search begins beyond the current row. "Shop" down from row 0 passes "coffee shop" in row 1
  // for its small s and stops at row 2; the next stops at row 3; then row 4 has an empty payee and
  // the message appears.
  WithDialog([&](TFind* f) {
    for (const auto& s : steps) {
      if (s.start != -2) SetCurrentRow(s.start);
      // Read after the start row is set, so that a failed search can be shown to leave the row
      // alone.
      const int before = CurrentRow();
      prompt.Clear();
      Search(f, s.column, s.text, s.exact, s.up);
      if (s.found < 0) {
        EXPECT_EQ(Boxes(), QStringList{none}) << s.what;
        EXPECT_EQ(prompt.shown.at(0).kind, static_cast<int>(TBoxKind::Information)) << s.what;
        EXPECT_EQ(CurrentRow(), before) << s.what;
      } else {
        EXPECT_TRUE(Boxes().isEmpty()) << s.what;
        EXPECT_EQ(CurrentRow(), s.found) << s.what;
        EXPECT_TRUE(grid.selectionModel()->isRowSelected(s.found, QModelIndex())) << s.what;
      }
    }
  });
}

TEST_F(Find, EnterInTheTextBoxFindsTheNextMatch) {
  // From row 0, "Coffee" passes the lower-case row 1 and must land on row 2.
  SetCurrentRow(0);
  WithDialog([&](TFind* f) {
    f->cmbColNames->setCurrentIndex(kPayee);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClicks(f->edtFind, "Coffee");
    QTest::keyClick(f->edtFind, Qt::Key_Return);
    // Enter presses the default button (with its short press animation).
    EXPECT_TRUE(QTest::qWaitFor([&] { return CurrentRow() == 2; }));
    EXPECT_TRUE(f->isVisible());  // Enter does not close the dialog
  });
  // The next opening starts afresh.
  WithDialog([&](TFind* f) {
    EXPECT_TRUE(f->edtFind->text().isEmpty());
    EXPECT_EQ(f->cmbColNames->currentIndex(), 1);
    EXPECT_TRUE(f->rdDown->isChecked());
  });
}

TEST_F(Find, WhileAnEntryIsOpenItOnlyWarns) {
  SetCurrentRow(0);
  // The callback given to the dialog reads this variable by reference on each call, so changing it
  // while the dialog is open changes the answer for the next search.
  bool editing = true;
  WithDialog(
      [&](TFind* f) {
        Search(f, kPayee, "Shop", false, false);
        EXPECT_EQ(Boxes(), QStringList{"You cannot be editing a transaction, when seaching."});
        EXPECT_EQ(prompt.shown.at(0).kind, static_cast<int>(TBoxKind::Warning));
        EXPECT_EQ(CurrentRow(), 0);
        // Once the entry is closed the same search finds.
        editing = false;
        prompt.Clear();
        Click(f->btnFindNext);
        EXPECT_TRUE(Boxes().isEmpty());
        EXPECT_EQ(CurrentRow(), 2);
      },
      [&] { return editing; });
  // Without a callback a locked (disabled) grid counts as an entry open.
  grid.setEnabled(false);
  // Clears the earlier messages, so the single warning expected next belongs to the search on the
  // disabled grid.
  prompt.Clear();
  WithDialog([&](TFind* f) {
    Search(f, kPayee, "Shop", false, false);
    EXPECT_EQ(Boxes(), QStringList{"You cannot be editing a transaction, when seaching."});
  });
}

}  // namespace

// By keyboard alone: every control named, Tab visits each once, Enter finds
// the next match, Escape closes.
TEST_F(Find, ByKeyboardAloneWithEveryControlNamed) {
  SetCurrentRow(0);
  // WithDialog is not used here because it ends with a click on Close, while this test must close
  // the dialog with Escape.
  bool ran = false;
  WhenModal<TFind>([&](TFind* f) {
    ran = true;
    f->activateWindow();  // the window manager's part
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_EQ(tw::test::UnnamedControls(f), QStringList());
    EXPECT_EQ(tw::test::AccessibleName(f->edtFind), "Enter text to find");
    EXPECT_EQ(tw::test::AccessibleName(f->cmbColNames), "Search in");
    EXPECT_EQ(QApplication::focusWidget(), f->edtFind);
    const QStringList cycle = tw::test::TabCycle(f);
    for (const char* c : {"edtFind", "chkExact", "cmbColNames", "btnFindNext", "btnClose"})
      EXPECT_EQ(cycle.count(c), 1) << c << " in " << cycle.join(' ').toStdString();
    f->edtFind->setFocus();
    QTest::keyClicks(f->edtFind, "Shop");
    f->cmbColNames->setFocus();
    // The box opens on index 1, so one Down gives index 2, which is kPayee.
    QTest::keyClick(f->cmbColNames, Qt::Key_Down);  // from Date to Payee
    ASSERT_EQ(f->cmbColNames->currentIndex(), kPayee);
    QTest::keyClick(f->cmbColNames, Qt::Key_Return);
    EXPECT_EQ(CurrentRow(), 2);  // "Coffee Shop"
    EXPECT_TRUE(Boxes().isEmpty());
    // The key goes to whichever control has focus, as for a real user, and must reach the dialog
    // from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
  });
  TFind::Execute(&grid, {}, nullptr);
  EXPECT_TRUE(ran);
}
