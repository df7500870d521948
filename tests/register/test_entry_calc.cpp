// The calculator's result in the amount box, and screenshots.
#include "register/entryfixture.h"

// ---------------------------------------------------------------- the calculator

TEST_F(TCalcEntryTest, WorkedExamplesComeBackIntoTheAmountBox) {
  Start();
  Enter(QDate(2023, 5, 1), QString(), QString(), QStringLiteral("100.00"));
  // Each script has to close the calculator itself, by ExitButton, Return or Escape, because the
  // checks after Calculate look at the finished result.
  struct Case {
    const char* name;
    const char* start;
    std::function<void(TCalcForm*)> keys;
    // Compared with what Calculate returns, while the field below is compared with the amount box,
    // so a change on the way between the two is noticed.
    const char* shown;
    const char* amount;
  };
  const Case cases[] = {
      {"+ 2 5 = and Return", "100.00",
       [](TCalcForm* c) {
         // 100.00 + 25 gives 125.00. The text is checked before the exit, so Equal alone must have
         // produced it.
         QTest::keyClicks(c->Entry, "+25");
         Click(c->Equal);
         EXPECT_EQ(c->Entry->text(), QStringLiteral("125.00"));
         Click(c->ExitButton);
       },
       "125.00", "125.00"},
      {"* 3 Enter", "100.00",
       [](TCalcForm* c) {
         // Return does the work of Equal and of the exit: 100.00 * 3 gives 300.00, and the form is
         // already hidden when the key call returns.
         QTest::keyClicks(c->Entry, "*3");
         QTest::keyClick(c->Entry, Qt::Key_Return);
         EXPECT_FALSE(c->isVisible());
       },
       "300.00", "300.00"},
      {"Esc brings back the opening text", "50.00",
       [](TCalcForm* c) {
         // The pending sum would be 57.00; Escape drops it.
         QTest::keyClicks(c->Entry, "+7");
         QTest::keyClick(c->Entry, Qt::Key_Escape);
       },
       "50.00", "50.00"},
      {"+ twice adds once", "100.00",
       [](TCalcForm* c) {
         // The second Plus must not add the shown 100.00 again, which would end in 205.00.
         Click(c->Plus);
         Click(c->Plus);
         Click(c->Five);
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "105.00", "105.00"},
      {"division by zero", "8",
       [](TCalcForm* c) {
         // The failed division leaves the left operand standing, so 8 / 0 ends as 8, written with
         // two decimals.
         QTest::keyClicks(c->Entry, "/0");
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "8.00", "8.00"},
      // The typing limit of ten characters does not cut a result.
      {"a result longer than the typing limit comes in whole", "999999999",
       [](TCalcForm* c) {
         // 999999999 * 99 = 98999999901, which takes 14 characters with its decimals and is still
         // below the stored bound of 100,000,000,000.00.
         QTest::keyClicks(c->Entry, "*99");
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "98999999901.00", "98999999901.00"},
      {"with its decimals", "9999999",
       [](TCalcForm* c) {
         // 9999999 * 99 = 989999901. The whole part fits into ten characters, so a cut would show
         // only in the decimals.
         QTest::keyClicks(c->Entry, "*99");
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "989999901.00", "989999901.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one window and one open entry, so the calculator, the box and the recorded
    // prompts are set anew before each.
    ResetCalcState();
    w->Entry()->txtAmt->setText(QLatin1String(c.start));
    prompt->Clear();
    EXPECT_EQ(Calculate(c.keys), QLatin1String(c.shown));
    EXPECT_EQ(w->Entry()->txtAmt->text(), QLatin1String(c.amount));
    // The results here are all positive, so the type must stay on the first tab and nothing may be
    // reported.
    EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 0);
    EXPECT_TRUE(ErrorDetails(*prompt).isEmpty());
    EXPECT_EQ(prompt->BarTexts(0), QStringList{});
  }
}

// Esc during the "Division by Zero!" pause: the amount box takes the result
// of the calculation so far, not the text the calculator opened with.
TEST_F(TCalcEntryTest, EscDuringTheDivisionPauseGivesThePartialResult) {
  Start();
  Enter(QDate(2023, 5, 1), QString(), QString(), QStringLiteral("50.00"));
  tw::SetTimeScale(0.05);  // a pause long enough for the key
  const QString shown = Calculate([](TCalcForm* c) {
    // Set when the message is seen: it prevents a second Escape and proves afterwards that the
    // pause was reached.
    bool escaped = false;
    QObject::connect(c->Entry, &QLineEdit::textChanged, c, [c, &escaped](const QString& t) {
      if (t == QLatin1String("Division by Zero!") && !escaped) {
        escaped = true;
        // The key is sent from the event loop and not from inside textChanged, so the box has
        // finished changing its text before Escape reaches it.
        QTimer::singleShot(0, c, [c] { QTest::keyClick(c->Entry, Qt::Key_Escape); });
      }
    });
    // Worked from left to right: 50.00 + 8 is 58 when the slash comes, and the last plus asks for
    // 58 / 0, which brings up the message.
    QTest::keyClicks(c->Entry, "+8/0+");
    EXPECT_TRUE(escaped);
  });
  EXPECT_EQ(shown, QStringLiteral("58.00"));
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("58.00"));
}

// A negative result raises a question about the type: the box takes either the magnitude under the
// opposite type or nothing at all. Both answers are tried on tabs 0 and 1, then the transfer tab,
// which has no opposite.
TEST_F(TCalcEntryTest, ANegativeResultChangesTheTypeAfterAsking) {
  Start();
  const auto negativeTwenty = [](TCalcForm* c) {
    // The first digit replaces the opening 7.00 instead of extending it, so this is 0 - 20
    // whatever the box held.
    QTest::keyClicks(c->Entry, "0-20");
    Click(c->Equal);
    EXPECT_EQ(c->Entry->text(), QStringLiteral("-20.00"));
    Click(c->ExitButton);
  };
  struct Case {
    int tab;
    bool yes;
    int tabAfter;
    const char* amountAfter;
    const char* question;
  };
  const char* toReceive =
      "Do you wish to change transaction type from Pay/Buy transaction to a Receive/Sell "
      "transaction?";
  const char* toPay =
      "Do you wish to change transaction type from Receive/Sell to a Pay/Buy transaction "
      "transaction?";
  // No keeps the tab and 7.00; Yes swaps tabs 0 and 1 and writes 20.00 without the sign.
  const Case cases[] = {
      {0, false, 0, "7.00", toReceive},
      {0, true, 1, "20.00", toReceive},
      {1, false, 1, "7.00", toPay},
      {1, true, 0, "20.00", toPay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + (c.yes ? " yes" : " no"));
    ResetCalcState();
    Tool(FindControl<QAction>(*w, "tbNew"));
    Tab(c.tab);
    userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("7.00"));
    prompt->Clear();
    // The answer is queued beforehand because the question comes up inside Calculate.
    if (c.yes)
      prompt->AnswerYes();
    else
      prompt->AnswerNo();
    Calculate(negativeTwenty);
    EXPECT_EQ(prompt->Texts(), QStringList{QLatin1String(c.question)});
    EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), c.tabAfter);
    EXPECT_EQ(w->Entry()->txtAmt->text(), QLatin1String(c.amountAfter));
    // The background of the box follows the type that holds after the answer, not the one the
    // entry began with.
    const QColor colour = c.tabAfter == 0 ? QColor(166, 202, 240) : QColor(192, 220, 192);
    EXPECT_EQ(w->Entry()->txtAmt->palette().color(QPalette::Base), colour);
    Click(w->Entry()->btnCancel);
  }

  // On "Transfer" a negative result is refused and nothing changes.
  ResetCalcState();
  Tool(FindControl<QAction>(*w, "tbNew"));
  Tab(2);
  userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("7.00"));
  prompt->Clear();
  Calculate(negativeTwenty);
  EXPECT_EQ(prompt->Texts(), QStringList{"A transfer cannot be a negative amount"});
  EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 2);
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("7.00"));
  // A positive result on "Transfer" is taken as it is.
  Calculate([](TCalcForm* c) {
    // 7.00 + 1 gives 8.00, so the refused result has left nothing behind in the sum.
    QTest::keyClicks(c->Entry, "+1");
    Click(c->Equal);
    Click(c->ExitButton);
  });
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("8.00"));
}

// ---------------------------------------------------------------- screenshots

// Pictures of the panel in each type and mode for a person to look at (only
// when TW_SHOTS names a folder).
TEST_F(TCalcEntryTest, Screenshots) {
  TW_SHOTS_OR_SKIP(shots);
  const auto euro = AddCurrency(QStringLiteral("€"), QStringLiteral("EUR"), 1.5);
  AddAccount(QStringLiteral("Euro Account"), euro);
  AddPayee(QStringLiteral("Greengrocer"));
  AddCategory(QStringLiteral("Groceries"));
  Add(QDate(2024, 2, 28), "2500");
  // The days are 1, 3 and so on up to 23 March; i = 3, 7 and 11 give receipts of 310.25, the other
  // nine rows payments of 23.40.
  for (int i = 0; i < 12; ++i)
    Add(QDate(2024, 3, 1 + 2 * i), i % 4 == 3 ? "310.25" : "-23.40", QStringLiteral("Cash"),
        QStringLiteral("Greengrocer"), QStringLiteral("Groceries"));
  InsertTransaction(Transfer(QStringLiteral("Cash"), 3, QDate(2024, 3, 27), "200"));
  // The id is kept to find this row again for the long_amount picture.
  const auto large = Add(QDate(2024, 3, 30), "-12345678901.5");
  Start(3, 2024);
  tw::SetTimeScale(1.0);  // the bar stays up for the picture
  w->resize(1000, 700);
  // Pending events are handled first so that the picture shows the latest text and layout.
  const auto shot = [&](const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/entry_") + name + QStringLiteral(".png")));
  };
  shot(QStringLiteral("browse_transfer"));
  Tool(FindControl<QAction>(*w, "tbNew"));
  userhand::TypeInto(w->Entry()->cmbPayee, QStringLiteral("Greengrocer"));
  userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("12.50"));
  shot(QStringLiteral("new_pay"));
  Tab(1);
  shot(QStringLiteral("new_receive"));
  Tab(2);
  userhand::Choose(w->Entry()->cmbTransferTo, QStringLiteral("Euro Account"));
  shot(QStringLiteral("new_transfer"));
  Tab(0);
  w->Entry()->txtAmt->clear();
  Save();
  shot(QStringLiteral("refused_blank"));
  // Calls the timer's handler directly instead of waiting for it.
  w->Entry()->WarningTimerTimer();
  Click(w->Entry()->btnCancel);
  QTest::mouseClick(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton,
                    {},
                    FindControl<QTableView>(*w, "strGridTransactions")
                        ->visualRect(w->RegisterModel()->index(2, 1))
                        .center());
  Tool(FindControl<QAction>(*w, "tbEdit"));
  shot(QStringLiteral("edit_pay"));
  // The calculator over the amount box, drawn into the window's picture.
  WhenModal<TCalcForm>([&](TCalcForm* calc) {
    QTest::keyClicks(calc->Entry, "+2");
    QApplication::processEvents();
    // The calculator is a window of its own and not part of w->grab(), so it is painted on at its
    // screen position less that of the main window's corner.
    QPixmap picture = w->grab();
    QPainter p(&picture);
    p.drawPixmap(calc->pos() - w->mapToGlobal(QPoint(0, 0)), calc->grab());
    // The painter has to let go of the pixmap before it is saved.
    p.end();
    EXPECT_TRUE(picture.save(shots + QStringLiteral("/entry_calculator.png")));
    QTest::keyClick(calc->Entry, Qt::Key_Escape);
  });
  // This click returns only when the calculator has closed, so the handler above must be
  // registered first.
  Click(w->Entry()->btnCalculator);
  Save();
  shot(QStringLiteral("saved"));
  // An amount longer than the typing limit, shown whole.
  QTest::mouseClick(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton,
                    {},
                    FindControl<QTableView>(*w, "strGridTransactions")
                        ->visualRect(w->RegisterModel()->index(w->RegisterModel()->RowOf(large), 1))
                        .center());
  shot(QStringLiteral("long_amount"));
  TfrmPassword password;
  password.show();
  QTest::keyClicks(password.txtPassword, "s3cret");
  QApplication::processEvents();
  EXPECT_TRUE(password.grab().save(shots + QStringLiteral("/password.png")));
}

// A result beyond the largest amount Tillwick stores does not reach the box.
TEST_F(TCalcEntryTest, AResultBeyondTheStoredBoundIsRefusedNamingIt) {
  Start();
  Enter(QDate(2023, 5, 1), QString(), QString(), QStringLiteral("999999999"));
  const QString before = w->Entry()->txtAmt->text();
  ResetCalcState();
  prompt->Clear();
  const QString shown = Calculate([](TCalcForm* c) {
    // 999999999 * 999 = 998999999001, nearly ten times the bound. The calculator still shows it in
    // full; the bound is applied when the result is handed to the amount box.
    QTest::keyClicks(c->Entry, "*999");
    Click(c->Equal);
    Click(c->ExitButton);
  });
  EXPECT_EQ(shown, QStringLiteral("998999999001.00"));
  EXPECT_EQ(w->Entry()->txtAmt->text(), before);
  EXPECT_EQ(prompt->BarTexts(0),
            QStringList{
                "The amount 998,999,999,001.00 is larger than the largest amount Tillwick stores, "
                "100,000,000,000.00."});
}
