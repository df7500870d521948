// Find and the export pop-up menu on the main window's register, driven as a
// user would: Ctrl+F, the dialog's controls, a right click on the grid.
#include "common/modal.h"
#include "register/mainfixture.h"
#include "ui/uregistermodel.h"
#include "tools/exportfiles.h"
#include "tools/ufind.h"
#include "tools/ugridexport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

namespace {

using M = TRegisterModel;

// Ctrl+F on the main window; `act` runs inside the dialog, which is closed after it.
void WithFind(TfrmMain* w, const std::function<void(TFind*)>& act) {
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  bool ran = false;
  WhenModal<TFind>([&](TFind* f) {
    act(f);
    ran = true;
    Click(f->btnClose);
  });
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(ran);
}

void FindNext(TFind* f, const QString& text, bool up = false) {
  f->edtFind->selectAll();
  QTest::keyClick(f->edtFind, Qt::Key_Delete);
  QTest::keyClicks(f->edtFind, text);
  QAbstractButton* direction = up ? f->rdUp : f->rdDown;
  QTest::mouseClick(direction, Qt::LeftButton, {}, QPoint(6, direction->height() / 2));
  Click(f->btnFindNext);
}

// Right click on the grid; the menu that opens, or nullptr.
QMenu* OpenGridMenu(QTableView* grid) {
  const QPoint at(40, 10);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &click);
  QTest::qWait(10);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QMenu*>(top);
        menu && menu->isVisible() && menu->objectName() == QLatin1String("ExportMenu"))
      return menu;
  return nullptr;
}

QStringList BoxTexts(const TScriptedPrompt& p) {
  QStringList out;
  for (const auto& s : p.shown)
    if (s.what == TShownMessage::Box) out << s.text;
  return out;
}

}  // namespace

TEST_F(TMainTest, FindIsInTheMiscMenuAndMovesTheRegisterToTheMatch) {
  for (const char* p : {"Cafe", "Baker", "Elsewhere"}) AddPayee(p);
  // Payee names ignore case; notes keep it.
  const auto noted = [&](const QDate& d, const char* note) {
    TTransaction t = Entry("Cash", d, "-3", "Cafe");
    t.strNote = QString::fromUtf8(note);
    return InsertTransaction(t);
  };
  const auto lower = noted(QDate(2024, 3, 1), "coffee shop");
  const auto upper = noted(QDate(2024, 3, 5), "Coffee Shop");
  Add(QDate(2024, 3, 9), "-5", "Cash", "Baker");
  const auto elsewhere = Add(QDate(2024, 4, 2), "-6", "Cash", "Elsewhere");
  Add(QDate(2024, 4, 3), "-7", "Cash", "Baker");
  auto w = StartOnBook();
  w->SetMonth(3, 2024);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));

  EXPECT_EQ(FindControl<QAction>(*w, "Find1")->objectName(), "Find1");
  EXPECT_EQ(FindControl<QAction>(*w, "Find1")->text(), "&Find");
  EXPECT_EQ(FindControl<QAction>(*w, "Find1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_TRUE(
      FindControl<QMenu>(*w, "Misc1")->actions().contains(FindControl<QAction>(*w, "Find1")));

  userhand::ClickRow(FindControl<QTableView>(*w, "strGridTransactions"), 0);
  ASSERT_EQ(w->CurrentTransaction(), lower);
  WithFind(w.get(), [&](TFind* f) {
    QStringList columns;
    for (int i = 0; i < f->cmbColNames->count(); ++i) columns << f->cmbColNames->itemText(i);
    EXPECT_EQ(columns, M::Headers());
    EXPECT_EQ(f->cmbColNames->currentText(), "Date");
    f->cmbColNames->setCurrentIndex(M::colNote);
    FindNext(f, "Shop");
    // The row is current: highlighted and shown in the entry panel.
    EXPECT_EQ(w->CurrentTransaction(), upper);
    EXPECT_EQ(w->Entry()->txtTrnNumber->text(), QString::number(upper));
    EXPECT_TRUE(BoxTexts(*prompt).isEmpty());
    FindNext(f, "Shop");
    EXPECT_EQ(BoxTexts(*prompt), QStringList{"No more entries found."});
    EXPECT_EQ(w->CurrentTransaction(), upper);
    // A payee of another month is not there to find.
    prompt->Clear();
    f->cmbColNames->setCurrentIndex(M::colPayee);
    FindNext(f, "Elsewhere", true);
    EXPECT_EQ(BoxTexts(*prompt), QStringList{"No more entries found."});
  });
  // In its own month it is found, upwards from the last row.
  w->SetMonth(4, 2024);
  prompt->Clear();
  WithFind(w.get(), [&](TFind* f) {
    f->cmbColNames->setCurrentIndex(M::colPayee);
    FindNext(f, "Elsewhere", true);
    EXPECT_TRUE(BoxTexts(*prompt).isEmpty());
    EXPECT_EQ(w->CurrentTransaction(), elsewhere);
  });

  // While a transaction is entered Find only warns.
  FindControl<QAction>(*w, "tbNew")->trigger();
  ASSERT_EQ(w->EditMode(), TEditMode::New);
  prompt->Clear();
  WithFind(w.get(), [&](TFind* f) {
    f->cmbColNames->setCurrentIndex(M::colPayee);
    FindNext(f, "Baker");
    EXPECT_EQ(BoxTexts(*prompt),
              QStringList{"You cannot be editing a transaction, when seaching."});
  });
  EXPECT_EQ(w->EditMode(), TEditMode::New);
}

TEST_F(TMainTest, TheRegisterGridExportsThroughItsPopupMenu) {
  AddPayee(QStringLiteral("Café Müller"));
  AddCategory(QStringLiteral("Food"));
  Add(QDate(2024, 2, 1), "5000");
  TTransaction t = Entry("Cash", QDate(2024, 3, 5), "-1234.50", "Café Müller", "Food");
  t.strNote = QStringLiteral("Milk, bread");
  const auto id = InsertTransaction(t);
  const auto receipt = Add(QDate(2024, 3, 6), "10", "Cash");
  auto w = StartOnBook();
  w->SetMonth(3, 2024);
  const QString docs = home.File("Documents/");
  QDir().mkpath(docs);

  // Right click, then "Export to Excel..." with the keyboard.
  QMenu* menu = OpenGridMenu(FindControl<QTableView>(*w, "strGridTransactions"));
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (QAction* a : menu->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(items, (QStringList{"Export to Excel...", "-", "Export to CSV..."}));
  prompt->saveFiles.push_back(docs + "ExportFile.xls");
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(docs + "ExportFile.xls"); }));
  EXPECT_EQ(prompt->fileDialogs.at(0).folder, docs);
  EXPECT_TRUE(prompt->Saw("Excel file saved to\r\n" + docs + "ExportFile.xls"));

  bool ok = false;
  const auto cells = ReadXlsCells(ReadAll(docs + "ExportFile.xls"), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(cells.size(), 30u);  // ten columns of the header and two rows
  const QStringList first = {
      QString::number(id), "05/03/2024", "Café Müller", "Food", "Milk, bread", " ", "",
      "1,234.50",          "",           "3,765.50"};
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(QString::fromLatin1(cells[c * 3].text), M::Headers()[c]);
    EXPECT_EQ(QString::fromLatin1(cells[c * 3 + 1].text), first[c]) << c;
    EXPECT_EQ(QString::fromLatin1(cells[c * 3 + 2].text), w->RegisterModel()->CellText(1, c)) << c;
  }
  QString error;
  const auto sheet = ReadWithXlrd(docs + "ExportFile.xls", &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(sheet.size(), 3u);
  EXPECT_EQ(sheet[1], first);

  // "Export to CSV..." over the same file name answers the overwrite prompt in the dialog.
  menu = OpenGridMenu(FindControl<QTableView>(*w, "strGridTransactions"));
  ASSERT_NE(menu, nullptr);
  prompt->saveFiles.push_back(docs + "ExportFile.csv");
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_FALSE(menu->isVisible());
  QString second;
  for (int c = 0; c < 10; ++c)
    second += w->RegisterModel()->CellText(1, c).remove(QLatin1Char(',')) + QLatin1Char(',');
  EXPECT_TRUE(second.startsWith(QString::number(receipt) + ",06/03/2024,")) << second.toStdString();
  EXPECT_TRUE(second.endsWith(",10.00,3775.50,")) << second.toStdString();
  EXPECT_EQ(ReadAll(docs + "ExportFile.csv"),
            QString("Number,Date,Payee,Category,Note,C,T,Pay - ,Receive + ,Balance ,\r\n"
                    "%1,05/03/2024,Café Müller,Food,Milk bread, ,,1234.50,,3765.50,\r\n%2\r\n")
                .arg(id)
                .arg(second)
                .toUtf8());
  EXPECT_TRUE(prompt->Saw("CSV file saved to\r\n" + docs + "ExportFile.csv"));

  // An empty month: the header row only, in both files.
  w->SetMonth(4, 2024);
  ASSERT_TRUE(FindControl<QTableView>(*w, "strGridTransactions")->isHidden());
  auto* exportMenu =
      FindControl<QTableView>(*w, "strGridTransactions")->findChild<TExportMenu*>("ExportMenu");
  ASSERT_NE(exportMenu, nullptr);
  prompt->saveFiles.push_back(docs + "ExportFile.xls");
  exportMenu->ExporttoExcel1->trigger();
  prompt->saveFiles.push_back(docs + "ExportFile.csv");
  exportMenu->ExporttoCSV1->trigger();
  const auto headers = ReadXlsCells(ReadAll(docs + "ExportFile.xls"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(headers.size(), 10u);
  EXPECT_EQ(ReadAll(docs + "ExportFile.csv"),
            "Number,Date,Payee,Category,Note,C,T,Pay - ,Receive + ,Balance ,\r\n");

  // While a transaction is entered the grid is locked and offers no menu.
  w->SetMonth(3, 2024);
  FindControl<QAction>(*w, "tbNew")->trigger();
  EXPECT_EQ(OpenGridMenu(FindControl<QTableView>(*w, "strGridTransactions")), nullptr);
}

// Pictures of the Find dialog and the pop-up menu for a person to look at
// (only when TW_SHOTS names a folder; run on a real display such as xvfb).
TEST_F(TMainTest, FindAndExportScreenshots) {
  TW_SHOTS_OR_SKIP(shots);
  for (const char* p : {"Greengrocer", "Landlord", "Coffee Shop"}) AddPayee(p);
  for (int i = 0; i < 12; ++i)
    Add(QDate(2024, 3, 1 + i), i % 2 ? "-12.40" : "-950", "Cash",
        i % 3 == 0   ? "Coffee Shop"
        : i % 3 == 1 ? "Greengrocer"
                     : "Landlord");
  auto w = StartOnBook();
  w->resize(1000, 680);
  w->SetMonth(3, 2024);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  const auto screen = [&](const QString& name) {
    QTest::qWait(300);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/" + name));
  };
  QMenu* menu = OpenGridMenu(FindControl<QTableView>(*w, "strGridTransactions"));
  ASSERT_NE(menu, nullptr);
  screen("export_menu.png");
  menu->hide();
  WithFind(w.get(), [&](TFind* f) {
    QTest::keyClicks(f->edtFind, "Shop");
    f->cmbColNames->setCurrentIndex(M::colPayee);
    screen("find_dialog.png");
  });
}
