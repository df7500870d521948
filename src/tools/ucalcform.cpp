/*
 * Runs a small modal calculator whose result the caller reads from the display text. Buttons and
 * keys end in the same click methods: digits build up the text, while an operator reads it with
 * ReadDisplay, lets ApplyOperator carry out the operator that was pending, and writes the
 * accumulator back with Display. An operator therefore takes effect when the next one or "="
 * arrives, strictly from left to right: 2 + 3 x 4 = gives 20. The accumulator, pending operator
 * and fresh-entry flag sit in CalcState, which all calculator windows share.
 */
#include "tools/ucalcform.h"

#include "engine/ulookups.h"
#include "engine/umoney.h"
#include "ui/uwidgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

// Created at the first call and kept until the program ends; callers get a reference, so their
// changes are seen by the next window too.
TCalcState& CalcState() {
  static TCalcState state;
  return state;
}

void ResetCalcState() { CalcState() = TCalcState(); }

TCalcForm::TCalcForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  FormCreate();
}

QPushButton* TCalcForm::MakeButton(const char* name, const char* caption, int left, int top,
                                   int width) {
  auto* b = tw::ui::MakeButton(this, name, QLatin1String(caption));
  b->setGeometry(left, top, width, 25);
  // The display keeps the keyboard: a clicked button never takes the focus.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

void TCalcForm::FormCreate() {
  setObjectName(QStringLiteral("CalcForm"));
  setModal(true);
  setFixedSize(120, 190);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  // Tight buttons: the captions must fit 25 x 25.
  setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));

  Entry = new QLineEdit(QStringLiteral("0"), this);
  Entry->setObjectName(QStringLiteral("Entry"));
  Entry->setGeometry(9, 3, 104, 23);
  QFont bold = Entry->font();
  bold.setBold(true);
  Entry->setFont(bold);
  // The context menu, drops and input methods are shut off because they would put text into the
  // display past EntryKeyPress, and ReadDisplay expects a number there.
  Entry->setContextMenuPolicy(Qt::NoContextMenu);
  Entry->setAcceptDrops(false);
  Entry->setAttribute(Qt::WA_InputMethodEnabled, false);
  Entry->installEventFilter(this);

  AllClear = MakeButton("AllClear", "AC", 58, 30);
  AllClear->setToolTip(QStringLiteral("Clear all calculations"));
  Clear = MakeButton("Clear", "C", 84, 30);
  Clear->setToolTip(QStringLiteral("Clear current value"));
  One = MakeButton("One", "1", 8, 56);
  Two = MakeButton("Two", "2", 33, 56);
  Three = MakeButton("Three", "3", 58, 56);
  Plus = MakeButton("Plus", "+", 84, 56);
  Four = MakeButton("Four", "4", 8, 80);
  Five = MakeButton("Five", "5", 33, 80);
  Six = MakeButton("Six", "6", 58, 80);
  Minus = MakeButton("Minus", "-", 84, 80);
  Seven = MakeButton("Seven", "7", 8, 104);
  eight = MakeButton("eight", "8", 33, 104);
  Nine = MakeButton("Nine", "9", 58, 104);
  Multiply = MakeButton("Multiply", "*", 84, 104);
  Decimal = MakeButton("Decimal", ".", 8, 128);
  Zero = MakeButton("Zero", "0", 33, 128);
  Equal = MakeButton("Equal", "=", 58, 128);
  Divide = MakeButton("Divide", "/", 84, 128);
  ExitButton = MakeButton("ExitButton", "Return", 8, 154, 101);
  ExitButton->setToolTip(QStringLiteral("Close this calculator"));

  // Connected after the edit got its first "0", so building the form does not touch the shared
  // state.
  connect(Entry, &QLineEdit::textChanged, this, &TCalcForm::EntryChange);
  connect(Zero, &QPushButton::clicked, this, &TCalcForm::ZeroClick);
  connect(One, &QPushButton::clicked, this, &TCalcForm::OneClick);
  connect(Two, &QPushButton::clicked, this, &TCalcForm::TwoClick);
  connect(Three, &QPushButton::clicked, this, &TCalcForm::ThreeClick);
  connect(Four, &QPushButton::clicked, this, &TCalcForm::FourClick);
  connect(Five, &QPushButton::clicked, this, &TCalcForm::FiveClick);
  connect(Six, &QPushButton::clicked, this, &TCalcForm::SixClick);
  connect(Seven, &QPushButton::clicked, this, &TCalcForm::SevenClick);
  connect(eight, &QPushButton::clicked, this, &TCalcForm::EightClick);
  connect(Nine, &QPushButton::clicked, this, &TCalcForm::NineClick);
  connect(Decimal, &QPushButton::clicked, this, &TCalcForm::DecimalClick);
  connect(Plus, &QPushButton::clicked, this, &TCalcForm::PlusClick);
  connect(Minus, &QPushButton::clicked, this, &TCalcForm::MinusClick);
  connect(Multiply, &QPushButton::clicked, this, &TCalcForm::MultiplyClick);
  connect(Divide, &QPushButton::clicked, this, &TCalcForm::DivideClick);
  connect(Equal, &QPushButton::clicked, this, &TCalcForm::EqualClick);
  connect(Clear, &QPushButton::clicked, this, &TCalcForm::ClearClick);
  connect(AllClear, &QPushButton::clicked, this, &TCalcForm::AllClearClick);
  connect(ExitButton, &QPushButton::clicked, this, &TCalcForm::ExitButtonClick);

  // What a screen reader says for the display and the keys whose faces are signs.
  setAccessibleName(QStringLiteral("Calculator"));
  Entry->setAccessibleName(QStringLiteral("Display"));
  const std::pair<QPushButton*, const char*> spoken[] = {
      {AllClear, "All Clear"}, {Clear, "Clear"},       {Plus, "Plus"},
      {Minus, "Minus"},        {Multiply, "Multiply"}, {Divide, "Divide"},
      {Equal, "Equals"},       {Decimal, "Point"},     {ExitButton, "Return"}};
  for (const auto& [button, name] : spoken) button->setAccessibleName(QLatin1String(name));
}

QString TCalcForm::Text() const { return Entry->text(); }

void TCalcForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Replaces only the text. The accumulator and pending operator stay, so an operator left waiting
// by an earlier window is applied to this amount.
void TCalcForm::FormShow() {
  Entry->setText(InitialText);
  Entry->setFocus(Qt::OtherFocusReason);
}

// An emptied display counts as a number already begun. Clearing it in DigitClick or DecimalClick
// comes through here at once, by the textChanged signal.
void TCalcForm::EntryChange(const QString& text) {
  if (text.isEmpty()) CalcState().freshEntry = false;
}

void TCalcForm::DigitClick(QChar digit) {
  if (CalcState().freshEntry) Entry->clear();
  // The digit goes to the end of the text wherever the cursor stands.
  Entry->setText(Entry->text() + digit);
  // Needed besides EntryChange, which hears nothing when the display was empty before the clear.
  CalcState().freshEntry = false;
  Entry->setFocus(Qt::OtherFocusReason);
}

void TCalcForm::ZeroClick() { DigitClick(QLatin1Char('0')); }
void TCalcForm::OneClick() { DigitClick(QLatin1Char('1')); }
void TCalcForm::TwoClick() { DigitClick(QLatin1Char('2')); }
void TCalcForm::ThreeClick() { DigitClick(QLatin1Char('3')); }
void TCalcForm::FourClick() { DigitClick(QLatin1Char('4')); }
void TCalcForm::FiveClick() { DigitClick(QLatin1Char('5')); }
void TCalcForm::SixClick() { DigitClick(QLatin1Char('6')); }
void TCalcForm::SevenClick() { DigitClick(QLatin1Char('7')); }
void TCalcForm::EightClick() { DigitClick(QLatin1Char('8')); }
void TCalcForm::NineClick() { DigitClick(QLatin1Char('9')); }

void TCalcForm::DecimalClick() {
  if (CalcState().freshEntry) {
    Entry->clear();
    CalcState().freshEntry = false;  // an empty display always clears it
  }
  // A second point in the same number is ignored: "1.5" stays "1.5".
  if (!Entry->text().contains(QLatin1Char('.'))) Entry->setText(Entry->text() + QLatin1Char('.'));
  Entry->setFocus(Qt::OtherFocusReason);
}

// Throws before the callers have changed anything, so an unreadable display, an empty one
// included, leaves the calculation as it was.
long double TCalcForm::ReadDisplay() const {
  bool ok = false;
  const double value = Entry->text().toDouble(&ok);
  if (!ok || !std::isfinite(value))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value")
                            .arg(Entry->text())
                            .toStdString());
  // Read again at full width: a double keeps only 15 to 16 digits.
  const QByteArray text = Entry->text().trimmed().toLatin1();
  char* end = nullptr;
  const long double wide = std::strtold(text.constData(), &end);
  return end && *end == '\0' && std::isfinite(wide) ? wide : value;
}

// Carries out the pending operator with x and then stores op for the next call. A zero accumulator
// lets x in even when no digit was typed: this is how the amount shown at the start, or the result
// left by "=", becomes the first operand. After 5 + the accumulator is 5 and the entry is fresh,
// so pressing x next only swaps the operator.
void TCalcForm::ApplyOperator(QChar op, long double x) {
  TCalcState& s = CalcState();
  // Right after another operator only the pending operator changes.
  if (!s.freshEntry || s.accumulator == 0) {
    switch (s.pendingOperator.unicode()) {
      case '+':
        s.accumulator += x;
        break;
      case '-':
        s.accumulator -= x;
        break;
      case 'x':
        s.accumulator *= x;
        break;
      case '/':
        if (x != 0) {
          s.accumulator /= x;
        } else {
          // The accumulator keeps its value: after 8 / 0 the message stands for the length of the
          // pause, then Display shows 8 again. m_pausing tells EntryKeyPress to put off an Esc
          // that arrives meanwhile.
          Entry->setText(QStringLiteral("Division by Zero!"));
          m_pausing = true;
          WaitWithMessages(3000);
          m_pausing = false;
        }
        break;
    }
  }
  s.pendingOperator = op;
  s.freshEntry = true;
}

void TCalcForm::OperatorClick(QChar op) {
  // The display must be read before ApplyOperator, which may write the division message into it.
  const long double x = ReadDisplay();
  ApplyOperator(op, x);
  Display();
  Entry->setFocus(Qt::OtherFocusReason);
  // Comes last, so that the window closes with the result already in the display.
  CloseIfEscaped();
}

void TCalcForm::CloseIfEscaped() {
  if (!m_escapedDuringPause) return;
  // Taken back before closing, or the form would close by itself after the first operator when
  // shown again.
  m_escapedDuringPause = false;
  reject();
}

void TCalcForm::PlusClick() { OperatorClick(QLatin1Char('+')); }
void TCalcForm::MinusClick() { OperatorClick(QLatin1Char('-')); }
void TCalcForm::MultiplyClick() { OperatorClick(QLatin1Char('x')); }
void TCalcForm::DivideClick() { OperatorClick(QLatin1Char('/')); }

// Finishes the pending operator and leaves "+" waiting on an empty accumulator. The next operator
// then picks the result up from the display as rounded there. With two places, 10 / 3 = x 3 =
// gives 9.99, while 10 / 3 x 3 = keeps the full quotient and gives 10.00.
void TCalcForm::EqualClick() {
  const long double x = ReadDisplay();
  ApplyOperator(QLatin1Char('+'), x);
  Display();
  CalcState().freshEntry = true;
  // Set to zero only after Display, which shows the accumulator.
  CalcState().accumulator = 0;
  Entry->setFocus(Qt::OtherFocusReason);
  CloseIfEscaped();
}

// Drops just the number being typed; the accumulator and pending operator stay. 8 + 3, C, 4 =
// gives 12.
void TCalcForm::ClearClick() {
  Entry->setText(QStringLiteral("0"));
  CalcState().freshEntry = true;
  Entry->setFocus(Qt::OtherFocusReason);
}

void TCalcForm::AllClearClick() {
  Entry->setText(QStringLiteral("0"));
  TCalcState& s = CalcState();
  s.freshEntry = true;
  s.accumulator = 0;
  // With "+" on a zero accumulator the first number is simply taken over, as 0 + x.
  s.pendingOperator = QLatin1Char('+');
  Entry->setFocus(Qt::OtherFocusReason);
}

void TCalcForm::ExitButtonClick() { accept(); }

// Counts the characters after the point: "0.00" gives 4 - 1 - 1 = 2, and a mask without a point
// gives 0.
int TCalcForm::DisplayDigits() const {
  const int dot = DisplayFormat.indexOf(QLatin1Char('.'));
  return dot < 0 ? 0 : static_cast<int>(DisplayFormat.size() - dot - 1);
}

void TCalcForm::Display() {
  const long double scaled = CalcState().accumulator * Money::kScale;
  // Checked before the cast below, since converting a value outside the int64_t range is
  // undefined.
  if (!std::isfinite(scaled) ||
      std::fabs(scaled) > static_cast<long double>(std::numeric_limits<std::int64_t>::max())) {
    // Left as it is, the accumulator would raise the error again at every key.
    ResetCalcState();
    throw EConvertError("The amount is out of range.");
  }
  // Rounded to the nearest tick, because the cast alone would cut off a product or quotient lying
  // just under a whole tick. The accumulator itself is not rounded.
  Entry->setText(Money::FromTicks(static_cast<std::int64_t>(std::nearbyint(scaled)))
                     .FormatMask(DisplayDigits()));
}

void TCalcForm::EntryKeyPress(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter works out the result before closing; if EqualClick throws, accept is not reached and
      // the window stays open.
      EqualClick();
      accept();
      return;
    case Qt::Key_Escape:
      // During the division pause the calculation is under way: the window
      // closes on its result once the pause is over.
      if (m_pausing) {
        m_escapedDuringPause = true;
        return;
      }
      // Puts the caller's amount back, so that Text() returns it unchanged after a cancel.
      Entry->setText(InitialText);
      reject();
      return;
    case Qt::Key_Backspace:
      // Backspace clears the whole number, not its last digit.
      ClearClick();
      return;
    default:
      break;
  }
  // Shift and the keypad flag are let through: "+" and "*" need Shift on many keyboards, and
  // keypad digits carry the flag.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
  const QString text = event->text();
  if (text.size() != 1) return;
  const QChar c = text.at(0);
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
    DigitClick(c);
    return;
  }
  switch (c.unicode()) {
    case '.':
      DecimalClick();
      break;
    case '+':
      PlusClick();
      break;
    case '-':
      MinusClick();
      break;
    case '*':
      MultiplyClick();
      break;
    case '/':
      DivideClick();
      break;
    default:
      break;
  }
}

bool TCalcForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Entry) {
    switch (event->type()) {
      case QEvent::KeyPress:
        EntryKeyPress(static_cast<QKeyEvent*>(event));
        // Swallowed even when EntryKeyPress ignores the key, so letters do not reach the edit and
        // Tab does not move the focus.
        return true;
      case QEvent::KeyRelease:
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        // A middle click would paste the selection into the display.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) return true;
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TCalcForm::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  p.setPen(QColor(120, 120, 120));
  // A one-pixel outline reaches one pixel past the rectangle's width and height; without the -1
  // the right and bottom edges would fall outside the window.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCalcForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QDialog::mousePressEvent(event);
    return;
  }
  // The window manager moves the window where it can; otherwise follow the mouse.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  m_dragging = true;
  // Keeps the grip point: pressed at (500, 300) on a window at (450, 280), the offset is (50, 20),
  // and a pointer at (510, 300) moves the window to (460, 280).
  m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TCalcForm::mouseMoveEvent(QMouseEvent* event) {
  // The button is tested as well, so a release that never arrived does not leave the window stuck
  // to the pointer.
  if (m_dragging && (event->buttons() & Qt::LeftButton))
    move(event->globalPosition().toPoint() - m_dragOffset);
  else
    QDialog::mouseMoveEvent(event);
}

void TCalcForm::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_dragging = false;
  QDialog::mouseReleaseEvent(event);
}
