/*
 * Lets the user change three settings of the open file and carries them to the stored row and to
 * the running program. Showing the window reads the stored texts and remembers them. OK compares
 * the boxes with those texts, closes at once when nothing differs, and otherwise asks before
 * saving. A save writes the columns in one store transaction and updates the data module after the
 * commit. The decimals box cannot be typed into; a small pair of arrows, or the Up and Down keys,
 * steps its number.
 */
#include "setup/uoptions.h"
#include "ui/uerrors.h"

#include "ui/uwidgets.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "engine/umoney.h"
#include "store/ustore.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), m_associate(associate), m_min(min), m_max(max) {
  btnUp = new QToolButton(this);
  btnUp->setObjectName(QStringLiteral("btnUp"));
  btnUp->setArrowType(Qt::UpArrow);
  btnDown = new QToolButton(this);
  btnDown->setObjectName(QStringLiteral("btnDown"));
  btnDown->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {btnUp, btnDown}) {
    // Holding an arrow down keeps emitting clicked, so the number keeps stepping.
    b->setAutoRepeat(true);
    // The focus stays in the edit when an arrow is clicked, so the Up and Down keys go on reaching
    // the event filter.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(18, 12);
  }
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(btnUp);
  v->addWidget(btnDown);
  connect(btnUp, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(btnDown, &QToolButton::clicked, this, [this] { Step(-1); });
  m_associate->installEventFilter(this);
}

// Reads the edit afresh each time, so its text is the only state. With the range 2..3, "2" stepped
// up gives "3", "3" stepped up stays "3", and "7" stepped down gives 6, which is cut to "3". An
// empty text gives "2" in either direction.
void TUpDown::Step(int delta) {
  bool ok = false;
  const double shown = m_associate->text().trimmed().toDouble(&ok);
  long long to = m_min;  // a text that is no number steps onto the bottom of the range
  if (ok && std::isfinite(shown)) {
    const double stepped = std::round(shown) + delta;
    // The limits are applied while the value is still a double. Converting a huge double to long
    // long first would be undefined.
    to = stepped < m_min ? m_min : (stepped > m_max ? m_max : static_cast<long long>(stepped));
  }
  const QString text = QString::number(to);
  // At a limit the text does not change, and the edit with its cursor is left alone.
  if (text != m_associate->text()) m_associate->setText(text);
}

// Returning true consumes the key, so the edit does not handle it as well. Other events go on to
// the base class.
bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_associate && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? +1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TfrmOptions

namespace {

// FormShow selects by position, 0 for Yes and 1 for No, and FirstLetter stores the initial. Order
// and wording both matter, so translating the entries would change what is stored.
QComboBox* YesNoList(QWidget* parent, const char* name) {
  auto* c = tw::ui::Named(new QComboBox(parent), name);
  c->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
  return c;
}

QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

// "Y" or "N": the first letter of the chosen entry, as stored.
QString FirstLetter(const QComboBox* c) { return c->currentText().left(1); }

// The whole part of a number text, read the way opening a file reads it.
long long WholeNumber(const QString& text) {
  // A text that is no number reads as 0. "2.9" gives 2, "-2.9" gives -2 and "5e9" gives
  // 1000000000.
  const double d = text.toDouble();
  // The test is negated because NaN fails every comparison: it lands here, is not below 0 either,
  // and gives 0. "-5e9" gives the lower limit.
  if (!(d > -1e9)) return d < 0 ? -1000000000LL : 0;  // also NaN
  if (d > 1e9) return 1000000000LL;
  return static_cast<long long>(std::trunc(d));
}

}  // namespace

// The window flags ask for a title bar without a close button. Escape still rejects, as QDialog
// does by default.
TfrmOptions::TfrmOptions(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("Tillwick Options"));

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* general = new QWidget(PageControl1);
  general->setObjectName(QStringLiteral("tsGeneral"));
  PageControl1->addTab(general, QStringLiteral("General"));

  Label1 = new QLabel(
      QStringLiteral(
          "<Changing the following settings may effect calculations in the application>"),
      general);
  Label1->setObjectName(QStringLiteral("Label1"));
  // The text starts with "<" and ends with ">", so automatic format detection could take it for
  // markup and hide it.
  Label1->setTextFormat(Qt::PlainText);
  Label1->setAlignment(Qt::AlignCenter);

  edtDecimalPlaces = new QLineEdit(general);
  edtDecimalPlaces->setObjectName(QStringLiteral("edtDecimalPlaces"));
  edtDecimalPlaces->setReadOnly(true);
  edtDecimalPlaces->setToolTip(QStringLiteral("DefaultDigits"));
  edtDecimalPlaces->setFixedWidth(48);
  // The range binds only the steps. FormShow may still put a stored text outside 2..3 into the
  // edit.
  UpDown1 = new TUpDown(edtDecimalPlaces, 2, 3, general);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  auto* digitsBox = new QHBoxLayout;
  digitsBox->setSpacing(0);
  digitsBox->addWidget(edtDecimalPlaces);
  digitsBox->addWidget(UpDown1);
  digitsBox->addStretch();

  cmbAutoBackup = YesNoList(general, "cmbAutoBackup");
  cmbAutoTransaction = YesNoList(general, "cmbAutoTransaction");

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  // Each row holds the caption in column 0, the box in column 1 and its description in column 2.
  // The loop at the end of the constructor finds the labels by these positions.
  grid->addWidget(Caption(QStringLiteral("Decimal Places"), edtDecimalPlaces, general), 0, 0);
  grid->addLayout(digitsBox, 0, 1);
  grid->addWidget(
      new QLabel(QStringLiteral("- round the decimal places in calculations and amount input."),
                 general),
      0, 2);
  grid->addWidget(Caption(QStringLiteral("Auto backup"), cmbAutoBackup, general), 1, 0);
  grid->addWidget(cmbAutoBackup, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("- use automatic backups in Tillwick"), general), 1, 2);
  grid->addWidget(Caption(QStringLiteral("Auto Transaction"), cmbAutoTransaction, general), 2, 0);
  grid->addWidget(cmbAutoTransaction, 2, 1);
  grid->addWidget(
      new QLabel(QStringLiteral("- use automatic transaction for payees and categories"), general),
      2, 2);
  grid->setColumnStretch(2, 1);

  auto* page = new QVBoxLayout(general);
  page->setContentsMargins(12, 12, 12, 12);
  page->setSpacing(16);
  page->addWidget(Label1);
  page->addLayout(grid);
  page->addStretch();

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setToolTip(QStringLiteral("Save changes"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setToolTip(QStringLiteral("Cancel Changes"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1);
  main->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmOptions::btnCancelClick);

  // Keyboard and reader: each caption's mnemonic moves the focus to its box,
  // and the line beside a box describes it.
  PageControl1->setAccessibleName(QStringLiteral("Options"));
  // The order must match the grid rows, since the index is used as the row number.
  const std::pair<QWidget*, const char*> captions[] = {{edtDecimalPlaces, "&Decimal Places"},
                                                       {cmbAutoBackup, "&Auto backup"},
                                                       {cmbAutoTransaction, "Auto &Transaction"}};
  for (int row = 0; row < 3; ++row) {
    const auto [box, caption] = captions[row];
    if (auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget()))
      label->setText(QLatin1String(caption));
    // Skips the leading "- " of the line, so "- use automatic backups in Tillwick" is read out as
    // "use automatic backups in Tillwick".
    if (auto* line = qobject_cast<QLabel*>(grid->itemAtPosition(row, 2)->widget()))
      box->setAccessibleDescription(line->text().mid(2));
  }
}

void TfrmOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Loading again then would overwrite choices not yet saved.
  if (event->spontaneous()) return;
  FormShow();
  // The size has to be settled before centring, which depends on it.
  adjustSize();
  tw::ui::CentreOnScreen(this);
}

// Keeps the raw texts beside what the boxes show, as the baseline for the comparison in
// btnOKClick.
void TfrmOptions::FormShow() {
  m_defaultDigits = ReadSetting(SettingColumn::DefaultDigits);
  m_autoBackup = ReadSetting(SettingColumn::AutoBackup);
  m_autoTransaction = ReadSetting(SettingColumn::AutoTransaction);
  // The stored text as it is, even outside 2..3; the arrows bring it back.
  edtDecimalPlaces->setText(m_defaultDigits);
  // Anything but "Y" shows as No. An empty column therefore counts as changed on OK, because "N"
  // differs from the empty text.
  cmbAutoBackup->setCurrentIndex(m_autoBackup == QLatin1String("Y") ? 0 : 1);
  cmbAutoTransaction->setCurrentIndex(m_autoTransaction == QLatin1String("Y") ? 0 : 1);
}

void TfrmOptions::btnOKClick() {
  // An error in SaveSettings leaves this block before accept, so the window stays open with the
  // user's choices.
  ReportErrors([this] {
    if (edtDecimalPlaces->text() == m_defaultDigits && FirstLetter(cmbAutoBackup) == m_autoBackup &&
        FirstLetter(cmbAutoTransaction) == m_autoTransaction) {
      accept();
      return;
    }
    // Answering no closes the window and drops the changes; it does not go back to editing.
    if (!AskYesNo(QStringLiteral("Are you sure you want to save new settings?"))) {
      reject();
      return;
    }
    SaveSettings();
    accept();
  });
}

// The order is store first, running program second. If a write throws, the switches and digits in
// the data module keep their old values.
void TfrmOptions::SaveSettings() {
  const QString digits = edtDecimalPlaces->text();
  // One test decides both the write and the later SetDigits, so the stored digits and those in use
  // change together or not at all.
  const bool digitsIsNumber = IsNumber(digits);
  {
    // All three or none: a refused write leaves the row as it was.
    TStoreTransaction tx;
    // A text that is no number (an empty column) cannot be written as one;
    // that column is then left as it is.
    if (digitsIsNumber) WriteSettingNumber(SettingColumn::DefaultDigits, WholeNumber(digits));
    WriteSettingText(SettingColumn::AutoBackup, FirstLetter(cmbAutoBackup));
    WriteSettingText(SettingColumn::AutoTransaction, FirstLetter(cmbAutoTransaction));
    // Leaving the block without this, as an error does, rolls the writes back.
    tx.Commit();
  }
  ShowUserMessage(QStringLiteral("New Tillwick settings saved."), TMessageKind::Information);

  TMyDataModule& dm = DM();
  // The list has just the two entries, so "not N" means Yes here.
  dm.SetAutoBackup(FirstLetter(cmbAutoBackup) != QLatin1String("N"));
  dm.SetAutoTransaction(FirstLetter(cmbAutoTransaction) != QLatin1String("N"));
  // The cast cannot overflow: WholeNumber stays within plus or minus 1000000000, which fits an
  // int.
  if (digitsIsNumber) dm.SetDigits(static_cast<int>(WholeNumber(digits)));
}

void TfrmOptions::btnCancelClick() { reject(); }
