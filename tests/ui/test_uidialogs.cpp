// The prompt's Qt side: the message dialog and the password dialog, driven as
// a user would.
#include "common/accessibility.h"
#include "common/modal.h"
#include "common/qtprint.h"
#include "common/scriptedprompt.h"
#include "ui/uqtprompt.h"
#include "ui/uvistadlg.h"
#include "ui/upassword.h"
#include "store/uclock.h"
#include "store/usettings.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Installs the Qt prompt for one test.
struct QtPromptInstalled {
  TQtUserPrompt prompt;
  QtPromptInstalled() { SetUserPrompt(&prompt); }
  // The body of the destructor runs before the member is destroyed, so the prompt is taken out of
  // use while it still exists. This also happens when a failed ASSERT leaves the test early.
  ~QtPromptInstalled() { SetUserPrompt(nullptr); }
};

}  // namespace

// ---- TfrmVistaDlg ----------------------------------------------------------

TEST(VistaDlg, ShowsTextsPlainAndHidesButtonsWithoutCaption) {
  struct Case {
    QString left, right, detail;
    TIconKind icon;
  };
  const Case cases[] = {
      {"Yes", "No", "", TIconKind::Question},
      {"", "Ok", "some detail", TIconKind::Warning},
      {"Continue", "", "", TIconKind::Information},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.left + "|" + c.right).toStdString());
    TfrmVistaDlg dlg;
    // The tag and the ampersand have to appear as typed, since messages can carry text that is not
    // meant as markup.
    dlg.Setup("Cap", "Top <b>message</b> & more", c.detail, c.icon, c.left, c.right, "bottom line");
    // isVisible() is false for any child of a window not yet shown, so the checks below need the
    // dialog on screen.
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Cap");
    EXPECT_EQ(dlg.lblTopMessage->text(), "Top <b>message</b> & more");
    // text() returns the string as it was set, even when the label would draw it as rich text, so
    // the format has to be checked on its own.
    for (QLabel* l : {dlg.lblTopMessage, dlg.lblMiddleMessage, dlg.lblBottomMessage})
      EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    EXPECT_TRUE(dlg.lblTopMessage->font().bold());
    EXPECT_EQ(dlg.lblBottomMessage->text(), "bottom line");
    EXPECT_EQ(dlg.Button1->isVisible(), !c.left.isEmpty());
    EXPECT_EQ(dlg.Button2->isVisible(), !c.right.isEmpty());
    if (!c.left.isEmpty()) {
      EXPECT_EQ(dlg.Button1->text(), c.left);
    }
    if (!c.right.isEmpty()) {
      EXPECT_EQ(dlg.Button2->text(), c.right);
    }
    EXPECT_EQ(dlg.btnMore->isVisible(), !c.detail.isEmpty());
    // The detail stays hidden even in the case that has one; there the More button shows instead.
    EXPECT_FALSE(dlg.lblMiddleMessage->isVisible());
    EXPECT_EQ(dlg.warnimg->isVisible(), c.icon == TIconKind::Warning);
    EXPECT_EQ(dlg.infoimg->isVisible(), c.icon == TIconKind::Information);
    EXPECT_EQ(dlg.questionimg->isVisible(), c.icon == TIconKind::Question);
    if (dlg.Button1->isVisible() && dlg.Button2->isVisible()) {
      // Positions are taken relative to the dialog, so the comparison holds even if the buttons
      // sit in different containers.
      EXPECT_LT(dlg.Button1->mapTo(&dlg, QPoint()).x(), dlg.Button2->mapTo(&dlg, QPoint()).x());
    }
    dlg.close();
  }
}

TEST(VistaDlg, MoreUncoversTheDetailAt237Pixels) {
  TfrmVistaDlg dlg;
  dlg.Setup("Cap", "An error has occured, please re-try", "no such table: tbNothing",
            TIconKind::Warning, "", "Ok", "site");
  dlg.show();
  EXPECT_EQ(dlg.btnMore->text(), "More");
  EXPECT_EQ(dlg.btnMore->toolTip(), "Click here for a more detailed message");
  // The window has to start lower than its expanded height, or the equality after the click would
  // prove nothing.
  EXPECT_LT(dlg.height(), TfrmVistaDlg::kExpandedHeight);
  Click(dlg.btnMore);
  EXPECT_FALSE(dlg.btnMore->isVisible());
  EXPECT_TRUE(dlg.lblMiddleMessage->isVisible());
  EXPECT_EQ(dlg.lblMiddleMessage->text(), "no such table: tbNothing");
  EXPECT_EQ(dlg.height(), TfrmVistaDlg::kExpandedHeight);
  // The detail lies inside the window, above the bottom strip's buttons.
  const QRect detail(dlg.lblMiddleMessage->mapTo(&dlg, QPoint()), dlg.lblMiddleMessage->size());
  EXPECT_TRUE(dlg.rect().contains(detail));
  // Button1 has no caption here and is hidden, so Button2 marks the top of the button strip.
  EXPECT_LE(detail.bottom(), dlg.Button2->mapTo(&dlg, QPoint()).y());
  EXPECT_TRUE(dlg.isVisible());  // More does not close the window
}

TEST(VistaDlg, ResultIsThePressedCaptionOrEmptyWhenClosed) {
  QtPromptInstalled qt;
  struct Case {
    const char* name;
    std::function<void(TfrmVistaDlg*)> act;
    QString expected;
  };
  const Case cases[] = {
      {"left", [](TfrmVistaDlg* d) { Click(d->Button1); }, "Keep"},
      {"right", [](TfrmVistaDlg* d) { Click(d->Button2); }, "Dis&card"},
      {"Enter on the focused Button2",
       [](TfrmVistaDlg* d) {
         // A real key press goes to the widget with the focus. While no window of the program is
         // active there is none, and the key goes to the dialog, whose own handling of Return
         // presses the default button.
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                         Qt::Key_Return);
       },
       "Dis&card"},
      {"closed", [](TfrmVistaDlg* d) { d->close(); }, ""},
      {"Esc", [](TfrmVistaDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool focusedOnButton2 = false;
    // ShowMessageDialog does not return until the dialog closes, so what the user does is arranged
    // beforehand and carried out while the dialog is open.
    WhenModal<TfrmVistaDlg>([&](TfrmVistaDlg* d) {
      // The dialog's own focusWidget() names the child that was given the focus even when the
      // window is not active, unlike QApplication::focusWidget().
      focusedOnButton2 = d->focusWidget() == d->Button2;
      c.act(d);
    });
    // The answer is the caption as the caller passed it, with its ampersand: "Dis&card", not
    // "Discard". Closing and Esc give an empty text, which matches neither button.
    EXPECT_EQ(
        ShowMessageDialog("Cap", "Message", "", TIconKind::Question, "Keep", "Dis&card", "bottom"),
        c.expected);
    EXPECT_TRUE(focusedOnButton2);
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(VistaDlg, AskYesNoIsTrueOnlyForYes) {
  QtPromptInstalled qt;
  struct Case {
    const char* name;
    std::function<void(TfrmVistaDlg*)> act;
    bool expected;
  };
  // Closing the window counts as No, so a question about deleting is not answered with Yes by
  // dismissing it.
  const Case cases[] = {
      {"Yes", [](TfrmVistaDlg* d) { Click(d->Button1); }, true},
      {"No", [](TfrmVistaDlg* d) { Click(d->Button2); }, false},
      {"closed", [](TfrmVistaDlg* d) { d->close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString left, right, bottom, message, caption;
    bool question = false;
    // The texts and pictures are read while the dialog is open: once it has closed, isVisible()
    // would be false for all its pictures.
    WhenModal<TfrmVistaDlg>([&](TfrmVistaDlg* d) {
      left = d->Button1->text();
      right = d->Button2->text();
      bottom = d->lblBottomMessage->text();
      message = d->lblTopMessage->text();
      caption = d->windowTitle();
      question = d->questionimg->isVisible() && !d->warnimg->isVisible();
      c.act(d);
    });
    EXPECT_EQ(AskYesNo("Delete Transaction [42]?"), c.expected);
    EXPECT_EQ(left, "Yes");
    EXPECT_EQ(right, "No");
    EXPECT_EQ(message, "Delete Transaction [42]?");
    EXPECT_EQ(caption, ApplicationTitle());
    EXPECT_EQ(bottom, VendorSite());
    EXPECT_TRUE(question);
  }
}

TEST(VistaDlg, UserMessageKindsOpenTheDialogOrTheBar) {
  QtPromptInstalled qt;
  QStringList bar;
  // Messages for the bar end up in this list as kind, colon and text, so the end of the test can
  // compare both in order.
  qt.prompt.BarSink = [&](const QString& shown, int kind) {
    bar << QString::number(kind) + ":" + shown;
  };
  struct Case {
    int kind;
    TIconKind icon;
  };
  // Kinds 1 and 3 open the dialog with the warning picture and kind 4 with the information
  // picture; kinds 0 and 2, further down, go to the bar.
  const Case cases[] = {
      {1, TIconKind::Warning}, {3, TIconKind::Warning}, {4, TIconKind::Information}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bool seen = false;
    WhenModal<TfrmVistaDlg>([&](TfrmVistaDlg* d) {
      seen = true;
      EXPECT_EQ(d->windowTitle(), ApplicationTitle());
      // The message is shown with two spaces put before it, in the dialog as well as in the bar.
      EXPECT_EQ(d->lblTopMessage->text(), "  No file exists to restore");
      EXPECT_EQ(d->warnimg->isVisible(), c.icon == TIconKind::Warning);
      EXPECT_EQ(d->infoimg->isVisible(), c.icon == TIconKind::Information);
      EXPECT_FALSE(d->questionimg->isVisible());
      EXPECT_FALSE(d->Button1->isVisible());
      EXPECT_EQ(d->Button2->text(), "Ok");
      EXPECT_FALSE(d->btnMore->isVisible());
      EXPECT_EQ(d->lblBottomMessage->text(), VendorSite());
      Click(d->Button2);
    });
    ShowUserMessage("No file exists to restore", c.kind);
    // The checks inside the action run only if a dialog opens; without this line a message that
    // opened none would pass unnoticed.
    EXPECT_TRUE(seen);
  }
  // Bar kinds open no dialog.
  ShowUserMessage("Transaction has been saved.", 2);
  ShowUserMessage("Password incorrect!", 0);
  EXPECT_EQ(bar, QStringList({"2:  Transaction has been saved.", "0:  Password incorrect!"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- TfrmPassword ----------------------------------------------------------

TEST(PasswordDialog, EachCharacterShowsAsAStar) {
  TfrmPassword d;
  d.show();
  QTest::keyClicks(d.txtPassword, "s3cret");
  EXPECT_EQ(d.txtPassword->text(), "s3cret");
  // The stars are in the displayed text alone; text() still returns what was typed, here six
  // characters.
  EXPECT_EQ(d.txtPassword->displayText(), "******");
}

TEST(PasswordDialog, ResultAfterOkCancelOrClose) {
  QtPromptInstalled qt;
  struct Case {
    const char* name;
    std::function<void(TfrmPassword*)> finish;
    QString expected;
  };
  const Case cases[] = {
      {"OK", [](TfrmPassword* d) { Click(d->btnOK); }, "s3cret Pass"},
      {"Enter", [](TfrmPassword* d) { QTest::keyClick(d->txtPassword, Qt::Key_Return); },
       "s3cret Pass"},
      {"Cancel", [](TfrmPassword* d) { Click(d->btnCancel); }, ""},
      {"close", [](TfrmPassword* d) { d->close(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<QLineEdit> box;
    bool focused = false;
    QString label;
    WhenModal<TfrmPassword>([&](TfrmPassword* d) {
      box = d->txtPassword;
      focused = d->focusWidget() == d->txtPassword;
      label = d->Label1->text();
      EXPECT_FALSE(d->txtConfirm->isVisible());  // asked once when opening a file
      QTest::keyClicks(d->txtPassword, "s3cret Pass");
      // The dialog closes within this call, so the box can be looked at while d is still valid.
      // AskPassword returns the typed text all the same, so the password must be put aside before
      // the box is emptied.
      c.finish(d);
      // The box is emptied as soon as the dialog closes.
      EXPECT_TRUE(d->txtPassword->text().isEmpty());
    });
    // Cancel and closing give an empty text although a password had been typed: what stands in the
    // box counts only after OK or Enter.
    EXPECT_EQ(UserPrompt().AskPassword(""), c.expected);
    EXPECT_TRUE(focused);
    EXPECT_EQ(label,
              "The file that you are trying to open, is locked by a password.\n"
              "Please enter the password to be able to open the file.");
  }
}

TEST(PasswordDialog, LooksAndLimits) {
  TfrmPassword dlg;
  dlg.SetMessage(
      "Please enter a password or press Cancel to remove password protection. "
      "Passwords are case-sensitive.");
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Please enter password");
  EXPECT_EQ(dlg.btnOK->text(), "OK");
  EXPECT_EQ(dlg.btnCancel->text(), "Cancel");
  EXPECT_EQ(dlg.txtPassword->toolTip(), "Enter your password here");
  EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dlg.Label1->wordWrap());
  EXPECT_TRUE(dlg.Label1->text().startsWith("Please enter a password or press Cancel"));
  // Twenty characters fit: of the 26 letters typed, "a" to "t" stay and the last six are dropped.
  QTest::keyClicks(dlg.txtPassword, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(dlg.txtPassword->text(), "abcdefghijklmnopqrst");
  Click(dlg.btnOK);
  // The first call hands the password over and leaves nothing behind, so a caller that needs it
  // twice has to keep the result.
  EXPECT_EQ(dlg.TakePassword(), "abcdefghijklmnopqrst");
  EXPECT_EQ(dlg.TakePassword(), "");  // handed out once
}

// ---- for a screen reader ------------------------------------------------------

TEST(VistaDlg, ReadAloudWithItsPictureNamedAndTheFocusKeptWhenMoreGoes) {
  TfrmVistaDlg dlg;
  dlg.Setup("Cap", "An error has occured, please re-try", "no such table: tbNothing",
            TIconKind::Warning, "Yes", "No", "site");
  dlg.show();
  // QApplication::focusWidget() is null while no window of the program is active, so the focus
  // checks below have to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  EXPECT_EQ(tw::test::UnnamedControls(&dlg), QStringList());
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dlg);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->text(QAccessible::Name), "Cap");
  // The message is the window's description, so a screen reader can speak it when the dialog
  // opens, without the focus moving to a label.
  EXPECT_EQ(window->text(QAccessible::Description), "An error has occured, please re-try");
  EXPECT_EQ(tw::test::AccessibleName(dlg.warnimg), "Warning");
  EXPECT_EQ(QApplication::focusWidget(), dlg.Button2);
  // More by keyboard: Tab to it, Space; the focus goes to the default button.
  dlg.btnMore->setFocus();
  // Pressing More hides the very button that has the focus. A hidden widget cannot keep it, so it
  // has to land on a button that still answers the question.
  QTest::keyClick(dlg.btnMore, Qt::Key_Space);
  EXPECT_FALSE(dlg.btnMore->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), dlg.Button2);
  // Asked again through the same interface: the description now takes in the uncovered detail.
  EXPECT_TRUE(window->text(QAccessible::Description).contains("no such table: tbNothing"));
  // Escape leaves with no answer.
  QTest::keyClick(dlg.Button2, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  // "No" had the focus when Escape was pressed, yet it must not be returned as if it had been
  // chosen.
  EXPECT_EQ(dlg.Result(), "");
}

TEST(PasswordDialog, TheBoxIsThePasswordAndTheWindowSaysWhy) {
  // Both forms of the window are tried: the second box must carry its name whether or not the
  // password is asked twice.
  for (const bool twice : {false, true}) {
    TfrmPassword dlg;
    dlg.SetMessage("Type the password of the file.");
    if (twice) dlg.AskTwice();
    dlg.show();
    EXPECT_EQ(tw::test::UnnamedControls(&dlg), QStringList()) << twice;
    EXPECT_EQ(tw::test::AccessibleName(dlg.txtPassword), "Password");
    EXPECT_EQ(tw::test::AccessibleName(dlg.txtConfirm), "Type the password again:");
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dlg);
    ASSERT_NE(window, nullptr);
    // The description follows the text given to SetMessage, so the reason for asking is read out
    // along with the window.
    EXPECT_EQ(window->text(QAccessible::Description), "Type the password of the file.");
  }
}
