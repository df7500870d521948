// The calculator driven by its buttons and its keyboard, with the state that
// outlives one window.
#include "common/qtprint.h"
#include "engine/umoney.h"
#include "store/uclock.h"
#include "tools/ucalcform.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the calculator window through simulated clicks and key presses and checks the display, the
// text it returns and the state behind it. That state, read through CalcState(), lives outside the
// window, so an operator pressed in one form is still pending in the next. Tests therefore start
// from ResetCalcState(), and loops that open a form per case reset it again each time. Open()
// yields a shown, active form and Play() turns a string into input for it; a closed form stays
// readable because the test still owns it.
class Calc : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCalcState();
    // Timed waits run at a hundredth of their length, which keeps the division-by-zero pause
    // short. The scale is global, hence the reset to 1 in TearDown().
    tw::SetTimeScale(0.01);
  }
  void TearDown() override { tw::SetTimeScale(1); }

  std::unique_ptr<TCalcForm> Open(const QString& initial, const QString& mask = "0.00") {
    auto calc = std::make_unique<TCalcForm>();
    // Both values go in before show(), so the window opens with the text and the mask already set.
    calc->InitialText = initial;
    calc->DisplayFormat = mask;
    calc->show();
    calc->activateWindow();
    // EXPECT rather than ASSERT: a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(QTest::qWaitForWindowActive(calc.get()));
    EXPECT_EQ(calc->Entry->text(), initial);
    return calc;
  }

  // Plays a sequence: digits, ".", operators as keys on the display; "=" the
  // Equal button; "C" Backspace; "A" the AC button; "R" the Return button.
  static void Play(TCalcForm& calc, const QString& keys) {
    for (QChar k : keys) {
      // Capitals are commands and lower-case letters are plain keys, so "abc5" types three letters
      // and a digit while "12C" ends with Backspace.
      switch (k.unicode()) {
        case '=':
          QTest::mouseClick(calc.Equal, Qt::LeftButton);
          break;
        case 'C':
          QTest::keyClick(calc.Entry, Qt::Key_Backspace);
          break;
        case 'A':
          QTest::mouseClick(calc.AllClear, Qt::LeftButton);
          break;
        case 'R':
          QTest::mouseClick(calc.ExitButton, Qt::LeftButton);
          break;
        default:
          // toLatin1() gives 0 for a character outside Latin-1, so sequences must stay within that
          // set.
          QTest::keyClick(calc.Entry, k.toLatin1());
          break;
      }
    }
  }
};

TEST_F(Calc, WorkedExampleWithTheButtons) {
  auto calc = Open("100.00");
  for (QPushButton* b : {calc->Plus, calc->Two, calc->Five, calc->Equal}) {
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), calc->Entry);  // focus back on the display
  }
  EXPECT_EQ(calc->Entry->text(), "125.00");
  QTest::mouseClick(calc->ExitButton, Qt::LeftButton);
  EXPECT_FALSE(calc->isVisible());
  EXPECT_EQ(calc->Text(), "125.00");
}

TEST_F(Calc, EnterDoesEqualsAndCloses) {
  auto calc = Open("100.00");
  Play(*calc, "*3");
  // Enter completes 100 * 3 before closing. The state goes back to 0 with "+" pending, a neutral
  // start, since 0 plus the next entry is that entry.
  QTest::keyClick(calc->Entry, Qt::Key_Return);
  EXPECT_FALSE(calc->isVisible());
  EXPECT_EQ(calc->Text(), "300.00");
  EXPECT_EQ(CalcState().accumulator, 0);
  EXPECT_EQ(CalcState().pendingOperator, QChar('+'));
}

TEST_F(Calc, EscRestoresTheOpeningText) {
  auto calc = Open("50.00");
  Play(*calc, "+7");
  QTest::keyClick(calc->Entry, Qt::Key_Escape);
  EXPECT_FALSE(calc->isVisible());
  EXPECT_EQ(calc->Text(), "50.00");
}

TEST_F(Calc, KeySequences) {
  struct Case {
    const char* initial;
    const char* keys;
    const char* shown;
    const char* mask = "0.00";
  };
  // An operator first completes the one before it: "9-4*2=" is (9 - 4) * 2 = 10. "1/8=" has its
  // own mask because two decimals could not show 0.125. "12C" shows a bare "0", as a typed entry
  // isn't put through the mask.
  const Case cases[] = {
      {"100.00", "++2=", "102.00"},  // the second "+" only replaces the operator
      {"0", "0-20=", "-20.00"},     {"0", "1.5.2", "1.52"},  // a second "." is ignored
      {"0", ".5+.25=", "0.75"},     {"0", "12C", "0"},       // Backspace clears the whole display
      {"0", "12C3+4=", "7.00"},     {"0", "7*6=", "42.00"},   {"0", "1/8=", "0.125", "0.000"},
      {"0", "2/3=", "0.67"},        {"0", "9-4*2=", "10.00"},  // left to right, no precedence
      {"0", "5+A3=", "3.00"},                                  // AC drops the pending sum
      {"0", "abc5", "5"},                                      // other keys do nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " " + c.keys);
    // SetUp() runs once for the whole table, so without this a case would inherit the accumulator
    // of the one before.
    ResetCalcState();
    auto calc = Open(c.initial, c.mask);
    Play(*calc, c.keys);
    EXPECT_EQ(calc->Entry->text(), c.shown);
    EXPECT_TRUE(calc->isVisible());
  }
}

TEST_F(Calc, DivisionByZeroShowsTheMessageWhileEventsRunThenTheAccumulator) {
  auto calc = Open("0");
  QStringList shown;
  QStringList seenDuringTheWait;
  // The zero timer fires only if events are processed after the message appears, so what it
  // records proves that the pause keeps the event loop running.
  QObject::connect(calc->Entry, &QLineEdit::textChanged, [&](const QString& t) {
    shown << t;
    if (t == "Division by Zero!")
      QTimer::singleShot(0, [&] { seenDuringTheWait << calc->Entry->text(); });
  });
  Play(*calc, "8/0=");
  EXPECT_EQ(seenDuringTheWait, QStringList({"Division by Zero!"}));
  ASSERT_GE(shown.size(), 2);
  // The display may change while the keys are typed, so only its last two texts are compared: the
  // message, then the accumulator, still 8.
  EXPECT_EQ(shown.mid(shown.size() - 2), QStringList({"Division by Zero!", "8.00"}));
  EXPECT_EQ(calc->Entry->text(), "8.00");
}

TEST_F(Calc, ADisplayThatIsNoNumberRaisesAndLeavesTheStateAlone) {
  auto calc = Open("100.00");
  Play(*calc, "+");  // accumulator 100, pending "+"
  calc->Entry->setText(".");
  // The handlers are called directly so the exception reaches EXPECT_THROW; Qt does not support
  // throwing through its event delivery.
  EXPECT_THROW(calc->MultiplyClick(), EConvertError);
  EXPECT_THROW(calc->EqualClick(), EConvertError);
  EXPECT_EQ(CalcState().accumulator, 100);
  EXPECT_EQ(CalcState().pendingOperator, QChar('+'));
  Play(*calc, "5=");
  EXPECT_EQ(calc->Entry->text(), "105.00");
}

TEST_F(Calc, StateCarriesOverToTheNextWindow) {
  {
    auto first = Open("100.00");
    Play(*first, "+R");
    EXPECT_FALSE(first->isVisible());
  }
  auto second = Open("50.00");
  // The pending 100 + from the first window takes the 5, giving 105; the second window's own 50.00
  // plays no part.
  Play(*second, "5=");
  EXPECT_EQ(second->Entry->text(), "105.00");
}

TEST_F(Calc, LayoutAndDragByTheFace) {
  auto calc = Open("0");
  EXPECT_EQ(calc->size(), QSize(120, 190));
  EXPECT_TRUE(calc->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(calc->eight->text(), "8");
  EXPECT_EQ(calc->ExitButton->text(), "Return");
  EXPECT_EQ(calc->ExitButton->geometry(), QRect(8, 154, 101, 25));
  EXPECT_EQ(calc->Divide->geometry(), QRect(84, 128, 25, 25));
  EXPECT_EQ(calc->AllClear->toolTip(), "Clear all calculations");
  EXPECT_EQ(calc->Clear->toolTip(), "Clear current value");
  EXPECT_EQ(calc->ExitButton->toolTip(), "Close this calculator");
  EXPECT_TRUE(calc->Entry->font().bold());

  const QPoint before = calc->pos();
  const QPoint face(114, 186);  // below the Return button, on no control
  // The press has to land on the form itself, since a child control there would receive it
  // instead.
  ASSERT_EQ(calc->childAt(face), nullptr);
  QTest::mousePress(calc.get(), Qt::LeftButton, {}, face);
  QTest::mouseMove(calc.get(), face + QPoint(30, 20));
  QTest::mouseRelease(calc.get(), Qt::LeftButton, {}, face + QPoint(30, 20));
  EXPECT_EQ(calc->pos(), before + QPoint(30, 20));
}

}  // namespace

// Every amount a currency value holds, not only half of them; an overflow is
// reported once and the calculation starts afresh.
TEST_F(Calc, TheWholeRangeOfAnAmountAndAFreshStartAfterAnOverflow) {
  struct Case {
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {"500000000000000+1=", "500000000000001.00"},
      {"900000000000000*1=", "900000000000000.00"},
      {"922337203685477.58+0=", "922337203685477.58"},
      {"0-922337203685477.58=", "-922337203685477.58"},
      {"461168601842738.79*2=", "922337203685477.58"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ResetCalcState();
    auto calc = Open("0");
    Play(*calc, c.keys);
    EXPECT_EQ(calc->Entry->text(), c.shown);
  }

  ResetCalcState();
  auto calc = Open("0");
  // Twice 922337203685477 is 1844674407370954, past the largest amount. Unlike an unreadable
  // display, which leaves the state alone, this clears it.
  Play(*calc, "922337203685477*2");
  EXPECT_THROW(calc->EqualClick(), EConvertError);
  EXPECT_EQ(CalcState().accumulator, 0);
  EXPECT_EQ(CalcState().pendingOperator, QChar('+'));
  EXPECT_TRUE(CalcState().freshEntry);
  Play(*calc, "2+3=");
  EXPECT_EQ(calc->Entry->text(), "5.00");
  // In a later window too.
  Play(*calc, "R");
  auto later = Open("7.00");
  Play(*later, "+1=");
  EXPECT_EQ(later->Entry->text(), "8.00");
}

TEST_F(Calc, EscDuringTheDivisionPauseClosesOnThePartialResult) {
  auto calc = Open("50.00");
  bool escaped = false;
  QObject::connect(calc->Entry, &QLineEdit::textChanged, [&](const QString& t) {
    if (t == "Division by Zero!" && !escaped) {
      escaped = true;
      // The key is queued so that it arrives during the pause and not inside the textChanged
      // signal.
      QTimer::singleShot(0, [&] { QTest::keyClick(calc->Entry, Qt::Key_Escape); });
    }
  });
  Play(*calc, "+8/0+");
  EXPECT_TRUE(escaped);
  EXPECT_FALSE(calc->isVisible());
  // The "/" completed 50 + 8 before the division failed, so Esc closes on 58.00 here and not on
  // the opening 50.00.
  EXPECT_EQ(calc->Text(), "58.00");
}
