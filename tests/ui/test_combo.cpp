// The drop-down list helpers over a real book.
#include "common/bookfixture.h"
#include "engine/usetupstore.h"
#include "ui/ucombo.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// Fills a combo box from a name table in the fixture's book and checks that old entries go and
// that choosing by name selects that entry or nothing.
class Combo : public TBookTest {};

QStringList Entries(QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

}  // namespace

TEST_F(Combo, FillNameComboSkipsEmptyNamesAndSelectsNothing) {
  InsertItem("tbCategory", "CategoryDescription", "Wages", "", Money(), false);
  InsertItem("tbCategory", "CategoryDescription", "rent", "", Money(), true);
  InsertItem("tbCategory", "CategoryDescription", "Food", "", Money(), true);
  QComboBox combo;
  combo.addItem("stale");
  FillNameCombo(&combo, NameTables::Categories);
  // Case is ignored in the order: a byte-wise sort would put "Wages" before "rent".
  EXPECT_EQ(Entries(&combo), QStringList({"Food", "rent", "Wages"}));
  EXPECT_EQ(combo.currentIndex(), -1);
  SelectComboName(&combo, "rent");
  EXPECT_EQ(combo.currentText(), "rent");
  // An unknown name has to clear the choice of "rent" made above.
  SelectComboName(&combo, "gone");
  EXPECT_EQ(combo.currentIndex(), -1);
}
