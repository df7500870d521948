#pragma once
// The small four-function calculator the entry panel opens over the amount
// box. The accumulator, the pending operator and the fresh-entry flag belong
// to the run, not to one window: opening the calculator again carries on.
#include <QDialog>
#include <QPoint>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QPushButton;

struct TCalcState {
  // Wide enough for every amount a currency value holds, to the ten-thousandth.
  long double accumulator = 0;
  QChar pendingOperator = QLatin1Char('+');  // '+', '-', 'x' or '/'
  bool freshEntry = true;                    // the next digit or "." starts a new number
};

// The process-wide calculator state; ResetCalcState brings back the start state (tests).
TCalcState& CalcState();
void ResetCalcState();

class TCalcForm : public QDialog {
  Q_OBJECT
 public:
  explicit TCalcForm(QWidget* parent = nullptr);

  // Set by the caller before showing: the amount text and the amount mask ("0.00").
  QString InitialText;
  QString DisplayFormat = QStringLiteral("0.00");

  // The display text, read by the caller after the window closes.
  QString Text() const;

  QLineEdit* Entry = nullptr;
  QPushButton* AllClear = nullptr;
  QPushButton* Clear = nullptr;
  QPushButton* One = nullptr;
  QPushButton* Two = nullptr;
  QPushButton* Three = nullptr;
  QPushButton* Four = nullptr;
  QPushButton* Five = nullptr;
  QPushButton* Six = nullptr;
  QPushButton* Seven = nullptr;
  QPushButton* eight = nullptr;
  QPushButton* Nine = nullptr;
  QPushButton* Zero = nullptr;
  QPushButton* Decimal = nullptr;
  QPushButton* Plus = nullptr;
  QPushButton* Minus = nullptr;
  QPushButton* Multiply = nullptr;
  QPushButton* Divide = nullptr;
  QPushButton* Equal = nullptr;
  QPushButton* ExitButton = nullptr;

  // Each operator and "=" throws EConvertError when the display does not read
  // as a number; the state is then unchanged.
 public Q_SLOTS:
  void FormCreate();
  void FormShow();
  void EntryChange(const QString& text);
  void ZeroClick();
  void OneClick();
  void TwoClick();
  void ThreeClick();
  void FourClick();
  void FiveClick();
  void SixClick();
  void SevenClick();
  void EightClick();
  void NineClick();
  void DecimalClick();
  void PlusClick();
  void MinusClick();
  void MultiplyClick();
  void DivideClick();
  void EqualClick();
  void ClearClick();
  void AllClearClick();
  void ExitButtonClick();
  // Shows the accumulator with DisplayFormat. An accumulator beyond the range
  // of a currency value throws EConvertError and starts the calculation afresh.
  void Display();

 public:
  // Every key on the display lands here and is taken away from the edit.
  void EntryKeyPress(QKeyEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPushButton* MakeButton(const char* name, const char* caption, int left, int top, int width = 25);
  void DigitClick(QChar digit);
  void OperatorClick(QChar op);
  void ApplyOperator(QChar op, long double x);
  long double ReadDisplay() const;
  // After Esc pressed during the "Division by Zero!" pause: close on the result.
  void CloseIfEscaped();
  int DisplayDigits() const;

  bool m_pausing = false;
  bool m_escapedDuringPause = false;
  bool m_dragging = false;
  QPoint m_dragOffset;
};
