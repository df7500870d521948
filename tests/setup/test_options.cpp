// Program options, password protection and the new-file wizard, driven as a
// user would: clicks on the real windows, answers through the scripted prompt.
#include "common/modal.h"
#include "common/bookfixture.h"
#include "common/qtprint.h"
#include "common/userhand.h"
#include "engine/umoney.h"
#include "ui/uqtprompt.h"
#include "setup/uaccountsetup.h"
#include "setup/ucurrencyedit.h"
#include "setup/uoptions.h"
#include "setup/uoptionscommands.h"
#include "ui/upassword.h"
#include "setup/uwizard.h"
#include "store/ubackup.h"
#include "store/usettings.h"
#include "store/ustore.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using userhand::Choose;

// Two tests compare against this text: one with the label the scripted prompt recorded, the other
// with Label1 of the real dialog. A change of wording in the program must be made here once.
const QString kPasswordLabel = QStringLiteral(
    "Please enter a password or press Cancel to remove password protection. Passwords are "
    "case-sensitive.");

// Adds two helpers to the book fixture. RunOptions drives the window, and Stored reads a setting
// back from the store, so a test can compare what was saved with the values DM() holds in memory.
class OptionsTest : public TBookTest {
 protected:
  // Opens Program options through its command and lets `act` use the window.
  bool RunOptions(std::function<void(TfrmOptions*)> act) {
    // The callback has to be armed before the command runs: the window is modal, so
    // RunProgramOptions returns only after it has closed. For the same reason `act` must end by
    // closing the window, with OK or Cancel.
    WhenModal<TfrmOptions>(std::move(act));
    // The second argument tells the command whether a transaction is being entered. With true it
    // refuses, as RefusedWhileATransactionIsEntered checks.
    return RunProgramOptions(nullptr, false);
  }
  // A Null column comes back as an empty string, which is how the tests below recognise it.
  QString Stored(const char* column) { return ReadSetting(column); }
};

}  // namespace

// ---- TfrmOptions -------------------------------------------------------------

TEST_F(OptionsTest, WindowShowsTheStoredSettings) {
  // Both values differ from what a new book holds (2 and "Y"), so seeing 3 and "No" in the window
  // proves they were read from the store. AutoBackup is left alone and must show "Yes".
  WriteSettingNumber(SettingColumn::DefaultDigits, 3);
  WriteSettingText(SettingColumn::AutoTransaction, "N");
  // The expectations sit in a callback. If the window never opened, none of them would run and
  // nothing would fail, so the flag is checked at the end.
  bool seen = false;
  EXPECT_TRUE(RunOptions([&](TfrmOptions* w) {
    seen = true;
    EXPECT_EQ(w->windowTitle(), "Tillwick Options");
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->PageControl1->count(), 1);
    EXPECT_EQ(w->PageControl1->tabText(0), "General");
    EXPECT_EQ(w->Label1->text(),
              "<Changing the following settings may effect calculations in the application>");
    EXPECT_TRUE(w->edtDecimalPlaces->isReadOnly());
    EXPECT_EQ(w->edtDecimalPlaces->toolTip(), "DefaultDigits");
    EXPECT_EQ(w->edtDecimalPlaces->text(), "3");
    EXPECT_EQ(w->cmbAutoBackup->currentText(), "Yes");
    EXPECT_EQ(w->cmbAutoTransaction->currentText(), "No");
    for (QComboBox* c : {w->cmbAutoBackup, w->cmbAutoTransaction}) {
      EXPECT_FALSE(c->isEditable());
      ASSERT_EQ(c->count(), 2);
      EXPECT_EQ(c->itemText(0), "Yes");
      EXPECT_EQ(c->itemText(1), "No");
    }
    EXPECT_EQ(w->btnOK->text(), "OK");
    EXPECT_EQ(w->btnOK->toolTip(), "Save changes");
    EXPECT_EQ(w->btnCancel->text(), "Cancel");
    EXPECT_EQ(w->btnCancel->toolTip(), "Cancel Changes");
    for (const char* text : {"Decimal Places", "Auto backup", "Auto Transaction",
                             "- round the decimal places in calculations and amount input.",
                             "- use automatic backups in Tillwick",
                             "- use automatic transaction for payees and categories"}) {
      // The captions are searched by text among all labels of the window, and a label that exists
      // but is hidden does not count as found.
      bool found = false;
      // The caption as shown: a mnemonic's "&" only underlines its letter.
      for (QLabel* l : w->findChildren<QLabel*>())
        if (QString(l->text()).remove(u'&') == QLatin1String(text) && l->isVisible()) found = true;
      EXPECT_TRUE(found) << text;
    }
    Click(w->btnCancel);
  }));
  EXPECT_TRUE(seen);
}

TEST_F(OptionsTest, RefusedWhileATransactionIsEntered) {
  // No callback is armed here because no window may open. A window that did open would be left
  // without anyone to close it.
  EXPECT_FALSE(RunProgramOptions(nullptr, true));
  EXPECT_EQ(
      prompt->BarTexts(0),
      QStringList{"Please Save or Cancel the current transaction to change program options."});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OptionsTest, OkWithoutChangesClosesWithoutAQuestion) {
  // No answer is queued, since OK compares the window with the stored values and has nothing to
  // ask when they are equal.
  EXPECT_TRUE(RunOptions([](TfrmOptions* w) { Click(w->btnOK); }));
  EXPECT_TRUE(prompt->shown.empty()) << prompt->Texts().join("|").toStdString();
  EXPECT_EQ(Stored(SettingColumn::DefaultDigits), "2");
  EXPECT_EQ(Stored(SettingColumn::AutoBackup), "Y");
  EXPECT_EQ(Stored(SettingColumn::AutoTransaction), "Y");
}

// A stored value other than exactly "Y" shows "No"; OK then is a change.
TEST_F(OptionsTest, AutoBackupOtherThanYShowsNoAndCountsAsAChange) {
  // `asks` follows from comparing letters, not captions: "No" stands for "N". A stored "x" shows
  // "No", OK would write "N", "N" differs from "x", so the question comes and Yes stores "N". A
  // stored "N" shows "No" too, but there nothing differs.
  struct Case {
    const char* stored;
    const char* shown;
    bool asks;
  };
  const Case cases[] = {{"Y", "Yes", false},
                        {"", "No", true},
                        {"x", "No", true},
                        {"y", "No", true},
                        {"N", "No", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteSettingText(SettingColumn::AutoBackup, QString::fromLatin1(c.stored));
    prompt->Clear();
    prompt->AnswerYes();
    QString shown;
    RunOptions([&](TfrmOptions* w) {
      shown = w->cmbAutoBackup->currentText();
      Click(w->btnOK);
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(prompt->Saw("Are you sure you want to save new settings?"), c.asks);
    // Where nothing was asked, the stored text must still be exactly the one written before the
    // window opened.
    EXPECT_EQ(Stored(SettingColumn::AutoBackup),
              c.asks ? QStringLiteral("N") : QString::fromLatin1(c.stored));
    // The "Y" and "N" cases ask nothing and leave their Yes in the queue. It is dropped here so
    // that it cannot answer a question in the next round.
    prompt->dialogAnswers.clear();
  }
}

TEST_F(OptionsTest, ThreeDecimalsSavedAndInForceAtOnce) {
  // The rest of the test counts on this start: one click on Up goes from 2 to 3, and one on Down
  // goes back.
  ASSERT_EQ(DM().Digits(), 2);
  prompt->AnswerYes();
  RunOptions([](TfrmOptions* w) {
    Click(w->UpDown1->btnUp);
    EXPECT_EQ(w->edtDecimalPlaces->text(), "3");
    Choose(w->cmbAutoBackup, "No");
    Choose(w->cmbAutoTransaction, "No");
    Click(w->btnOK);
  });
  EXPECT_EQ(prompt->Texts(), (QStringList{"Are you sure you want to save new settings?",
                                          "New Tillwick settings saved."}));
  // The confirmation is an information message.
  ASSERT_EQ(prompt->shown.size(), 3u);
  // The size was asserted just before, so the index is in range. Entry 0 is the question and entry
  // 1 the confirmation that follows it.
  EXPECT_EQ(prompt->shown[1].kind, 4);
  EXPECT_EQ(Stored(SettingColumn::DefaultDigits), "3");
  EXPECT_EQ(Stored(SettingColumn::AutoBackup), "N");
  EXPECT_EQ(Stored(SettingColumn::AutoTransaction), "N");
  // The shared values must change without the file being opened again. The mask follows the
  // digits, so 3 gives "0.000".
  EXPECT_EQ(DM().Digits(), 3);
  EXPECT_EQ(DM().Mask(), "0.000");
  // Amounts are padded to the new digits and grouped by thousands: 1234.5 with three decimals
  // becomes "1,234.500".
  EXPECT_EQ(Money::Parse("1234.5").Format(DM().Digits()), "1,234.500");
  EXPECT_FALSE(DM().AutoBackup());
  EXPECT_FALSE(DM().AutoTransaction());

  // And back: both switches on again, two decimals.
  prompt->Clear();
  // The first Yes was used up by the first save, and the second save asks again.
  prompt->AnswerYes();
  RunOptions([](TfrmOptions* w) {
    Click(w->UpDown1->btnDown);
    Choose(w->cmbAutoBackup, "Yes");
    Choose(w->cmbAutoTransaction, "Yes");
    Click(w->btnOK);
  });
  EXPECT_EQ(Stored(SettingColumn::DefaultDigits), "2");
  EXPECT_EQ(Stored(SettingColumn::AutoBackup), "Y");
  EXPECT_EQ(DM().Digits(), 2);
  EXPECT_EQ(DM().Mask(), "0.00");
  EXPECT_TRUE(DM().AutoBackup());
  EXPECT_TRUE(DM().AutoTransaction());
}

// Answering No to the question, or Cancel, leaves the file and the shared
// values as they were.
TEST_F(OptionsTest, NoAndCancelSaveNothing) {
  // Both rounds make the same two changes in the window, so the way out is the one thing that
  // differs. Cancel must not even ask, while OK asks and is answered with No.
  for (const bool viaCancel : {false, true}) {
    SCOPED_TRACE(viaCancel ? "Cancel" : "No");
    prompt->Clear();
    prompt->AnswerNo();
    RunOptions([viaCancel](TfrmOptions* w) {
      Click(w->UpDown1->btnUp);
      Choose(w->cmbAutoTransaction, "No");
      Click(viaCancel ? w->btnCancel : w->btnOK);
    });
    EXPECT_EQ(prompt->Saw("Are you sure you want to save new settings?"), !viaCancel);
    EXPECT_FALSE(prompt->Saw("New Tillwick settings saved."));
    EXPECT_EQ(Stored(SettingColumn::DefaultDigits), "2");
    EXPECT_EQ(Stored(SettingColumn::AutoTransaction), "Y");
    EXPECT_EQ(DM().Digits(), 2);
    EXPECT_TRUE(DM().AutoTransaction());
    // On the Cancel round the queued No was never used, so it is removed before it can answer
    // anything else.
    prompt->dialogAnswers.clear();
  }
}

// The edit shows a stored value as it is; the arrows (and the Up/Down keys)
// move only within 2..3, without wrapping.
TEST_F(OptionsTest, UpDownStaysWithinTwoAndThree) {
  // `steps` holds +1 for up and -1 for down, and afterSteps[i] is the text expected after
  // steps[i], so both lists need the same length.
  struct Case {
    const char* stored;      // nullptr: Null in the column
    QStringList afterSteps;  // shown text after each step of `steps`
    std::vector<int> steps;
  };
  // A step from outside the range lands on the nearest bound: 5 and up gives 3, 0 and down gives
  // 2. From there the steps are ordinary ones. With Null the box starts empty, the first step up
  // gives 2 and the next gives 3.
  const Case cases[] = {
      {"2", {"3", "3", "2", "2"}, {+1, +1, -1, -1}},
      {"5", {"3", "2"}, {+1, -1}},
      {"0", {"2", "3"}, {-1, +1}},
      {nullptr, {"2", "3"}, {+1, +1}},
  };
  for (const Case& c : cases) {
    // The null pointer is replaced by a word here, because a trace text cannot be built from a
    // null char pointer.
    SCOPED_TRACE(c.stored ? c.stored : "Null");
    // Null is put in the column by SQL, so the case does not depend on how the text helper would
    // store an empty string.
    if (c.stored)
      WriteSettingText(SettingColumn::DefaultDigits, QString::fromLatin1(c.stored));
    else
      DM().Exec("UPDATE MySettings SET DefaultDigits=NULL");
    RunOptions([&](TfrmOptions* w) {
      EXPECT_EQ(w->edtDecimalPlaces->text(), c.stored ? QString::fromLatin1(c.stored) : QString());
      for (size_t i = 0; i < c.steps.size(); ++i) {
        // Arrow clicks and keys take turns, so one run covers both. For a stored "2": click up
        // gives 3, key Up stays at 3, click down gives 2, key Down stays at 2.
        if (i % 2 == 0)
          Click(c.steps[i] > 0 ? w->UpDown1->btnUp : w->UpDown1->btnDown);
        else
          QTest::keyClick(w->edtDecimalPlaces, c.steps[i] > 0 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(w->edtDecimalPlaces->text(), c.afterSteps[static_cast<int>(i)]) << i;
      }
      // Leaving with Cancel means no question and no save, so no answer has to be queued in this
      // test.
      Click(w->btnCancel);
    });
  }
}

// A stored value outside 2..3 is written back unchanged when only a switch is
// changed; a Null one is left Null and keeps the digits in use.
TEST_F(OptionsTest, UnusualDigitsSurviveASaveOfTheSwitches) {
  // `after` is the column's text once saved, and `digits` is the value in use in DM() at that
  // point.
  struct Case {
    const char* stored;
    QString after;
    int digits;
  };
  const Case cases[] = {{"4", "4", 4}, {nullptr, QString(), 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "Null");
    // The first round leaves 4 in use. Without this reset the Null round, which must keep the
    // digits it found, would end with 4 instead of 2.
    DM().SetDigits(2);
    if (c.stored)
      WriteSettingText(SettingColumn::DefaultDigits, QString::fromLatin1(c.stored));
    else
      DM().Exec("UPDATE MySettings SET DefaultDigits=NULL");
    // The round before saved "N". Unless the switch is set back to "Y", choosing "No" would be no
    // change, and OK would close without saving.
    WriteSettingText(SettingColumn::AutoBackup, "Y");
    prompt->Clear();
    prompt->AnswerYes();
    RunOptions([](TfrmOptions* w) {
      Choose(w->cmbAutoBackup, "No");
      Click(w->btnOK);
    });
    EXPECT_TRUE(prompt->Saw("New Tillwick settings saved."));
    EXPECT_EQ(Stored(SettingColumn::DefaultDigits), c.after);
    EXPECT_EQ(Stored(SettingColumn::AutoBackup), "N");
    // A stored 4 comes into use although the arrows could never reach it, while Null leaves the 2
    // set above.
    EXPECT_EQ(DM().Digits(), c.digits);
  }
}

// Settings live in the data file: another file keeps its own, and reopening
// the first brings its values back.
TEST_F(OptionsTest, SettingsTravelWithTheFile) {
  prompt->AnswerYes();
  RunOptions([](TfrmOptions* w) {
    Click(w->UpDown1->btnUp);
    Choose(w->cmbAutoBackup, "No");
    Click(w->btnOK);
  });
  // The value must differ from a new file's 2 before the switch, or reading 2 from the other file
  // would prove nothing.
  ASSERT_EQ(DM().Digits(), 3);

  const QString other = NewBookFile("other.tillwick");
  ASSERT_TRUE(OpenDataFile(other));
  EXPECT_EQ(DM().Digits(), 2);
  EXPECT_TRUE(DM().AutoBackup());
  EXPECT_EQ(Stored(SettingColumn::DefaultDigits), "2");
  // The window must show the other file's values too. Cancel keeps that file as it is.
  RunOptions([](TfrmOptions* w) {
    EXPECT_EQ(w->edtDecimalPlaces->text(), "2");
    EXPECT_EQ(w->cmbAutoBackup->currentText(), "Yes");
    Click(w->btnCancel);
  });

  // Nothing has written to the first file in between, so 3 decimals and the switched-off backup
  // can come only from the file itself.
  ASSERT_TRUE(OpenDataFile(bookPath));
  EXPECT_EQ(DM().Digits(), 3);
  EXPECT_EQ(DM().Mask(), "0.000");
  EXPECT_FALSE(DM().AutoBackup());
}

// ---- Password protection -------------------------------------------------------

TEST_F(OptionsTest, PasswordSetThenRemovedWithMessagesInOrder) {
  prompt->passwords = {"Pa55word"};
  RunPasswordProtection(nullptr);
  EXPECT_EQ(prompt->passwordLabels, QStringList{kPasswordLabel});
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Password has been set"});
  // The first record is kept to compare with the one stored for the same password further down.
  const QString record = Stored(SettingColumn::Password);
  EXPECT_TRUE(IsHashedPasswordRecord(record));
  EXPECT_LT(record.size(), 255);
  EXPECT_TRUE(VerifyFilePassword("Pa55word"));
  // Only the case of the first letter differs, which is enough to be refused, as the label
  // promises.
  EXPECT_FALSE(VerifyFilePassword("pa55word"));

  // Setting it again stores a new record (fresh salt) for the same password.
  prompt->passwords = {"Pa55word"};
  // The command does not compare the new password with the old one: it stores a record each time
  // it runs.
  RunPasswordProtection(nullptr);
  EXPECT_NE(Stored(SettingColumn::Password), record);
  EXPECT_TRUE(VerifyFilePassword("Pa55word"));

  prompt->Clear();  // an empty answer: Cancel
  RunPasswordProtection(nullptr);
  // Removing reports twice, first "has been set" and then "has been removed". The order is part of
  // what the test fixes.
  EXPECT_EQ(prompt->BarTexts(0),
            (QStringList{"Password has been set", "Password has been removed"}));
  EXPECT_EQ(Stored(SettingColumn::Password), "");
  // Once the record is empty, the empty password is the one that passes.
  EXPECT_TRUE(VerifyFilePassword(""));
}

// The real password dialog; every other message goes to the scripted record.
class TRealPasswordDialog : public TScriptedPrompt {
 public:
  // The temporary prompt lives until the end of the return statement, which is long enough because
  // the dialog has closed by the time its answer is returned.
  QString AskNewPassword(const QString& label) override {
    return TQtUserPrompt().AskNewPassword(label);
  }
};

// Types key by key, so the length limit applies as it does for a user. The keys add to whatever a
// box already holds, so both boxes should be empty beforehand.
void TypeTwice(TfrmPassword* d, const char* first, const char* second) {
  QTest::keyClicks(d->txtPassword, first);
  QTest::keyClicks(d->txtConfirm, second);
}

// The real dialog: its text for this use, two empty masked boxes of at most
// 20 characters; a new password counts only when typed the same twice (a
// typo keeps the dialog open and the file as it was); Cancel, an empty OK or
// closing removes.
TEST_F(OptionsTest, PasswordDialogSetsOrRemoves) {
  TRealPasswordDialog real;
  struct Case {
    const char* name;
    std::function<void(TfrmPassword*)> act;
    const char* password;  // the file's password afterwards; "" none
    QStringList messages;  // shown by the dialog itself
  };
  // The order matters: each case starts from the file its predecessor left. The typo case checks
  // that the first case's password still holds, and Cancel, the empty OK and closing each follow a
  // case that set a password, so that there is one to remove.
  const Case cases[] = {
      {"typed twice",
       [](TfrmPassword* d) {
         // The text typed has 21 characters. The box keeps the first 20 and drops the "!", in both
         // boxes alike, so the two still match.
         TypeTwice(d, "Secret-Of-21-Letters!", "Secret-Of-21-Letters!");
         EXPECT_EQ(d->txtPassword->text(), "Secret-Of-21-Letters");  // 20 kept
         Click(d->btnOK);
       },
       "Secret-Of-21-Letters",
       {}},
      {"a typo in the second box",
       [](TfrmPassword* d) {
         TypeTwice(d, "abc", "abd");
         Click(d->btnOK);
         EXPECT_TRUE(d->isVisible());
         EXPECT_EQ(d->txtPassword->text(), "");
         EXPECT_EQ(d->txtConfirm->text(), "");
         // After a mismatch both boxes are emptied and the focus returns to the first, ready for a
         // fresh try.
         EXPECT_EQ(d->focusWidget(), d->txtPassword);
         EXPECT_TRUE(VerifyFilePassword("Secret-Of-21-Letters"));  // nothing changed
         // Only the first box typed: differs too.
         QTest::keyClicks(d->txtPassword, "abc");
         // "abc" against an empty box is a mismatch and gives the second message. An empty OK,
         // which removes the password, needs both boxes empty.
         Click(d->btnOK);
         EXPECT_TRUE(d->isVisible());
         // This works only if the second refusal emptied the boxes as well. Otherwise the first
         // would hold "abcxyz" against "xyz" and the dialog would stay open.
         TypeTwice(d, "xyz", "xyz");
         Click(d->btnOK);
       },
       "xyz",
       {"The two passwords differ.", "The two passwords differ."}},
      {"Cancel",
       [](TfrmPassword* d) {
         TypeTwice(d, "abc", "abc");
         // The two entries match, yet Cancel must not take them: the password "xyz" is removed,
         // not replaced by "abc".
         Click(d->btnCancel);
       },
       "",
       {}},
      {"Enter goes to the second box, then saves",
       [](TfrmPassword* d) {
         QTest::keyClicks(d->txtPassword, "abc");
         // Return in the first box must move on instead of pressing OK, which would compare "abc"
         // with an empty box and report a mismatch.
         QTest::keyClick(d->txtPassword, Qt::Key_Return);
         EXPECT_TRUE(d->isVisible());
         EXPECT_EQ(d->focusWidget(), d->txtConfirm);
         QTest::keyClicks(d->txtConfirm, "abc");
         QTest::keyClick(d->txtConfirm, Qt::Key_Return);
       },
       "abc",
       {}},
      {"empty OK", [](TfrmPassword* d) { Click(d->btnOK); }, "", {}},
      {"typed a third time",
       [](TfrmPassword* d) {
         TypeTwice(d, "abc", "abc");
         Click(d->btnOK);
       },
       "abc",
       {}},
      {"closed",
       [](TfrmPassword* d) {
         TypeTwice(d, "abc", "abc");
         // Closing the window counts as Cancel, even with two matching entries in the boxes.
         d->close();
       },
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the messages of the case before, so the list compared at the end holds this case's
    // alone.
    real.Clear();
    WhenModal<TfrmPassword>([&c](TfrmPassword* d) {
      EXPECT_EQ(d->windowTitle(), "Please enter password");
      EXPECT_EQ(d->Label1->text(), kPasswordLabel);
      for (QLineEdit* box : {d->txtPassword, d->txtConfirm}) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), "");
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->maxLength(), 20);
      }
      EXPECT_EQ(d->focusWidget(), d->txtPassword);
      c.act(d);
    });
    RunPasswordProtection(nullptr);
    const QString record = Stored(SettingColumn::Password);
    // A first character other than the terminating zero means the expected password is not empty.
    const bool protectedAfter = *c.password != 0;
    EXPECT_EQ(!record.isEmpty(), protectedAfter);
    QStringList expected = c.messages;
    // The dialog's own messages come first, as they appear while it is open. "Password has been
    // set" follows in every case, and a removal adds its own line after it.
    expected << "Password has been set";
    if (protectedAfter) {
      EXPECT_TRUE(IsHashedPasswordRecord(record));
      EXPECT_TRUE(VerifyFilePassword(QLatin1String(c.password)));
    } else {
      expected << "Password has been removed";
    }
    EXPECT_EQ(real.Texts(), expected);
  }
  // The fixture's prompt is put back before `real` goes out of scope, so that no later message
  // reaches a destroyed object.
  SetUserPrompt(prompt.get());
}

// A set password is asked at the next open; a wrong one (another letter case,
// or Cancel) reads nothing of the file.
TEST_F(OptionsTest, SetPasswordIsAskedAtTheNextOpen) {
  prompt->passwords = {"CaseMatters"};
  RunPasswordProtection(nullptr);

  // The empty string plays the part of Cancel. It must fail like a wrong password and not pass as
  // "no password".
  for (const char* wrong : {"casematters", ""}) {
    SCOPED_TRACE(wrong);
    prompt->Clear();
    prompt->passwords = {wrong};
    EXPECT_FALSE(OpenDataFile(bookPath));
    // The password is asked once per attempt: a wrong answer ends the opening instead of asking
    // again.
    EXPECT_EQ(prompt->passwordLabels.size(), 1);
    EXPECT_TRUE(prompt->passwordLabels.value(0).startsWith(
        "The file that you are trying to open, is locked by a password."));
    EXPECT_EQ(prompt->BarTexts(0), QStringList{"Password incorrect!"});
    EXPECT_FALSE(DM().Connected());
    // After the refusal there is no connection at all, so code that asks for the database gets an
    // exception and not the data of a locked file.
    EXPECT_THROW(DM().Db(), EDataFileError);
  }

  prompt->Clear();
  prompt->passwords = {"CaseMatters"};
  EXPECT_TRUE(OpenDataFile(bookPath));
  EXPECT_EQ(prompt->passwordLabels.size(), 1);
  EXPECT_NO_THROW(Count("tbAccount"));  // the file reads again
  EXPECT_TRUE(DM().Connected());
}

// The password's text is in no file Tillwick writes: not the data file, not a
// zip backup of it (nor the file extracted from it), not settings.ini.
TEST_F(OptionsTest, PasswordTextIsStoredNowhere) {
  // The text is unusual on purpose, so that finding it in a file cannot be a chance match.
  const QString secret = QStringLiteral("Zq7-Distinctive-Pw");
  prompt->passwords = {secret};
  RunPasswordProtection(nullptr);
  const QString record = Stored(SettingColumn::Password);
  ASSERT_TRUE(IsHashedPasswordRecord(record));
  ASSERT_FALSE(record.contains(secret));
  // Creates settings.ini inside the book's folder, so that the scan below has that file to read as
  // well.
  ASSERT_TRUE(WriteIniValue("defaults", "last_opened_db", bookPath, folder.Path()));
  ASSERT_TRUE(WriteIniValue("defaults", "digits", "2", folder.Path()));

  DM().CloseConnection();  // as a backup does
  const QString archive = bookPath + ".before_close.zip";
  ZipAddFile(archive, bookPath);
  // The archive is unpacked within the scanned folder, so the extracted copy is searched along
  // with the rest.
  QDir(folder.Path()).mkdir("restored");
  const QString restored = folder.File("restored/");
  const TExtractResult extracted =
      ZipExtractAll(archive, restored, [](const QString&) { return true; });
  // The backup holds just the data file. The only entry of this list is opened again at the end.
  ASSERT_EQ(extracted.written.size(), 1);

  const QByteArray utf8 = secret.toUtf8();
  // The same text as it lies in memory, two bytes per character: 18 characters make 36 bytes. A
  // search for UTF-8 alone would miss a copy stored this way.
  const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
  QStringList checked;
  // Subdirectories are needed to reach the restored copy, and hidden files are included so that
  // none is passed over.
  QDirIterator it(folder.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QByteArray bytes = ReadAll(file);
    // The names are collected to prove that the scan reached the files that matter. A scan that
    // found no files would otherwise pass.
    checked << QFileInfo(file).fileName();
    EXPECT_FALSE(bytes.contains(utf8)) << file.toStdString();
    EXPECT_FALSE(bytes.contains(utf16)) << file.toStdString();
  }
  for (const char* expected : {"book.tillwick", "book.tillwick.before_close.zip", "settings.ini"})
    EXPECT_TRUE(checked.contains(expected)) << expected;

  // The restored copy still asks for, and accepts, the same password.
  prompt->Clear();
  prompt->passwords = {secret};
  EXPECT_TRUE(OpenDataFile(extracted.written.value(0)));
  EXPECT_EQ(prompt->passwordLabels.size(), 1);
}

// ---- TfrmWizard ------------------------------------------------------------------

namespace {

struct PageText {
  const char* tab;
  const char* title;
  const char* description;
};
// Indexed by page number, so the rows must stay in the order of the wizard's tabs.
const PageText kPages[] = {
    {"Welcome", "Welcome", "Welcome to the New Tillwick file creation wizard."},
    {"Currency Setup", "Currency Setup",
     "Setup the base currency and other currencies you will use."},
    {"Account Setup", "Account Setup", "Setup the accounts you will be using in Tillwick."},
    {"Options", "Options", "Configure Tillwick options."},
    {"Finish", "Finish", "Click Finish to create New Tillwick file..."},
};

// Checks what has to change together when the page does: the header, the Previous button (off on
// page 0) and the caption of the Next button, which becomes "&Finish" on page 4. The trace names
// the page, since many calls share these lines.
void ExpectPage(TfrmWizard* w, int page) {
  SCOPED_TRACE(page);
  EXPECT_EQ(w->PageControl1->currentIndex(), page);
  EXPECT_EQ(w->lblTitle->text(), kPages[page].title);
  EXPECT_EQ(w->lblTitleText->text(), kPages[page].description);
  EXPECT_EQ(w->btnPrevious->isEnabled(), page != 0);
  EXPECT_EQ(w->btnNext->text(), page == 4 ? "&Finish" : "&Next");
}

// Clicks the middle of the tab with the mouse, so the change goes through the tab bar as a user's
// would and not through setCurrentIndex.
void ClickTab(TfrmWizard* w, int index) {
  QTabBar* bar = w->PageControl1->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

}  // namespace

TEST_F(OptionsTest, WizardTexts) {
  TfrmWizard w;
  // Shown without exec, so the checks can run straight on and no callback is needed.
  w.show();
  EXPECT_EQ(w.windowTitle(), "Wizard");
  EXPECT_TRUE(w.windowFlags() & Qt::Tool);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w.PageControl1->tabPosition(), QTabWidget::South);
  EXPECT_EQ(w.PageControl1->toolTip(), "Click here to setup Options");
  ASSERT_EQ(w.PageControl1->count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.PageControl1->tabText(i), kPages[i].tab);
    EXPECT_EQ(w.WizardPages[i].Title, kPages[i].title);
    EXPECT_EQ(w.WizardPages[i].Description, kPages[i].description);
  }
  // The memo numbers do not follow the pages: Memo1 has the welcome text, Memo3, Memo4 and Memo5
  // the three setup steps, and Memo2 the finish. The spaces before some line breaks are part of
  // the text compared.
  EXPECT_EQ(w.Memo1->toPlainText(),
            "Welcome to the Tillwick new file creation wizard. Please follow \n"
            "the steps in this Wizard, so that they will aid you in setting your \n"
            "Tillwick database file properly.");
  EXPECT_EQ(w.Memo3->toPlainText(),
            "Please click the Setup Currencies button below to setup your base\n"
            "currency and other currencies you will be using in your newly created\n"
            "Tillwick database file. It is important to set your base currency\n"
            "correctly and set up-to-date rates for other currencies.");
  EXPECT_EQ(w.Memo4->toPlainText(),
            "Please click the Setup Accounts button below to setup the accounts\n"
            "that you will be working with. The default Cash and Savings accounts\n"
            "have been created automatically for you but can be altered or\n"
            "removed. You need to set the proper currency for the account to be\n"
            "able to work with multi-currency accounts.");
  EXPECT_EQ(w.Memo5->toPlainText(),
            "Please click the Setup Options button below to setup the options for\n"
            "your newly created Tillwick file. It is important to set the decimal\n"
            "places precision you require as all calculations will be rounded by this\n"
            "setting.");
  EXPECT_EQ(w.Memo2->toPlainText(),
            "Click finish to start working with your newly created file. The file will\n"
            "be setup with the options you have selected in this Wizard.");
  for (QPlainTextEdit* m : {w.Memo1, w.Memo2, w.Memo3, w.Memo4, w.Memo5}) {
    EXPECT_TRUE(m->isReadOnly());
    EXPECT_EQ(m->frameShape(), QFrame::NoFrame);
  }
  // Each button sits on its own page.
  EXPECT_EQ(w.Button1->parentWidget(), w.PageControl1->widget(1));
  EXPECT_EQ(w.Button2->parentWidget(), w.PageControl1->widget(2));
  EXPECT_EQ(w.Button3->parentWidget(), w.PageControl1->widget(3));
  EXPECT_EQ(w.Button1->text(), "Setup Currencies");
  EXPECT_EQ(w.Button1->toolTip(), "Click here to setup Currencies");
  EXPECT_EQ(w.Button2->text(), "Setup Accounts");
  EXPECT_EQ(w.Button2->toolTip(), "Click here to setup Accounts");
  EXPECT_EQ(w.Button3->text(), "Setup Options");
  EXPECT_EQ(w.btnPrevious->text(), "&Previous");
  EXPECT_EQ(w.btnCancel->text(), "Cancel");
  EXPECT_EQ(w.btnCancel->toolTip(), "Cancel this Wizard");
  // Every memo line is whole in view: neither cut at the right nor below.
  for (int i = 0; i < 5; ++i) {
    w.PageControl1->setCurrentIndex(i);
    // Lets the page just brought to the front be laid out, since sizes measured before that may
    // not be the final ones.
    QApplication::processEvents();
    for (QPlainTextEdit* m : {w.Memo1, w.Memo2, w.Memo3, w.Memo4, w.Memo5}) {
      if (!m->isVisible()) continue;
      const QFontMetrics fm(m->font());
      // The document keeps a margin on both sides. With a viewport of 400 and a margin of 4, a
      // line may be 392 wide.
      const int room =
          m->viewport()->width() - 2 * static_cast<int>(m->document()->documentMargin());
      for (const QString& line : m->toPlainText().split('\n'))
        EXPECT_LE(fm.horizontalAdvance(line), room) << line.toStdString();
      QTextCursor end(m->document());
      end.movePosition(QTextCursor::End);
      // The cursor's rectangle is given in viewport coordinates, so with the cursor at the very
      // end its bottom edge shows whether the last line is still inside.
      EXPECT_LE(m->cursorRect(end).bottom(), m->viewport()->height())
          << m->objectName().toStdString();
    }
  }
  w.close();
}

TEST_F(OptionsTest, WizardPageRules) {
  bool finished = false;
  // Armed before exec, which returns only when this callback has closed the wizard.
  WhenModal<TfrmWizard>([&finished](TfrmWizard* w) {
    ExpectPage(w, 0);
    Click(w->btnPrevious);  // disabled: nothing happens
    ExpectPage(w, 0);
    for (int page = 1; page <= 4; ++page) {
      Click(w->btnNext);
      ExpectPage(w, page);
    }
    Click(w->btnPrevious);
    ExpectPage(w, 3);
    Click(w->btnPrevious);
    ExpectPage(w, 2);
    // Tabs clicked directly update the header just the same.
    ClickTab(w, 4);
    ExpectPage(w, 4);
    ClickTab(w, 0);
    ExpectPage(w, 0);
    ClickTab(w, 3);
    ExpectPage(w, 3);
    ClickTab(w, 4);
    ExpectPage(w, 4);
    // Reaching the last page must not close the wizard by itself. Only the click on "&Finish"
    // does.
    EXPECT_TRUE(w->isVisible());
    Click(w->btnNext);  // "&Finish"
    finished = !w->isVisible();
  });
  TfrmWizard w;
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  EXPECT_TRUE(finished);

  // Shown again, it starts over at the first page.
  WhenModal<TfrmWizard>([](TfrmWizard* w) {
    // The same object was left on page 4 by the first run, so page 0 here shows that the start
    // page is set again at each showing.
    ExpectPage(w, 0);
    Click(w->btnCancel);
  });
  EXPECT_EQ(w.exec(), QDialog::Rejected);
}

// The three buttons open their windows; currencies and accounts inside one
// store transaction each, committed when the window closes; options without
// one. Cancelling the wizard afterwards keeps everything.
TEST_F(OptionsTest, WizardButtonsChangesPersistAfterCancel) {
  // The counts are taken first, so that the end of the test can ask for exactly one more of each,
  // whatever the book starts with.
  int currencies = Count("tbCurrency");
  int accounts = Count("tbAccount");
  bool sawCurrency = false, sawAccounts = false, sawOptions = false;
  // Meant for the question the options window asks when its changes are saved.
  prompt->AnswerYes();
  WhenModal<TfrmWizard>([&](TfrmWizard* w) {
    ClickTab(w, 1);
    // Each inner callback is armed just before the click that opens its window, because that click
    // returns only after the inner window has closed.
    WhenModal<TfrmCurrencyEdit>([&](TfrmCurrencyEdit* c) {
      sawCurrency = true;
      EXPECT_TRUE(DM().InStoreTransaction());
      AddCurrency("Kr", "SEK", 10.5);  // a change the list window stores
      Click(c->btnClose);
    });
    Click(w->Button1);
    // The click has returned, so the window is closed and its transaction must have ended with it.
    // One left open would still be there when the next button starts its own.
    EXPECT_FALSE(DM().InStoreTransaction());

    // Moves from page 1 to page 2, the one that holds Button2, which must be in view to be
    // clicked.
    Click(w->btnNext);
    WhenModal<TfrmAccountSetup>([&](TfrmAccountSetup* a) {
      sawAccounts = true;
      EXPECT_TRUE(DM().InStoreTransaction());
      AddAccount("Wallet", 1);
      Click(a->btnClose);
    });
    Click(w->Button2);
    EXPECT_FALSE(DM().InStoreTransaction());

    Click(w->btnNext);
    WhenModal<TfrmOptions>([&](TfrmOptions* o) {
      sawOptions = true;
      // The options window must be opened outside a transaction, unlike the two before it.
      EXPECT_FALSE(DM().InStoreTransaction());
      Click(o->UpDown1->btnUp);
      Click(o->btnOK);
    });
    Click(w->Button3);
    ExpectPage(w, 3);
    // Cancel ends the wizard but takes nothing back: the currency, the account and the digits are
    // already stored.
    Click(w->btnCancel);
  });
  TfrmWizard w;
  EXPECT_EQ(w.exec(), QDialog::Rejected);
  EXPECT_TRUE(sawCurrency);
  EXPECT_TRUE(sawAccounts);
  EXPECT_TRUE(sawOptions);
  EXPECT_FALSE(DM().InStoreTransaction());

  // Read back from the file itself.
  ASSERT_TRUE(OpenDataFile(bookPath));
  EXPECT_EQ(Count("tbCurrency"), currencies + 1);
  EXPECT_EQ(Count("tbAccount"), accounts + 1);
  EXPECT_EQ(ReadSetting(SettingColumn::DefaultDigits), "3");
  EXPECT_EQ(DM().Digits(), 3);
}

// "Create new Tillwick file": the wizard shows once the new file is made and
// opened; Cancel and Finish both keep the file open and current.
TEST_F(OptionsTest, CreateDataFileShowsTheWizard) {
  InstallNewFileWizard(nullptr);
  struct Case {
    const char* file;
    bool finish;
  };
  for (const Case& c : {Case{"cancelled.tillwick", false}, Case{"finished.tillwick", true}}) {
    SCOPED_TRACE(c.file);
    const QString path = folder.File(c.file);
    bool shown = false;
    WhenModal<TfrmWizard>([&](TfrmWizard* w) {
      shown = true;
      // The new file must already be the open one when the wizard appears, since the wizard's
      // buttons write their changes to the current file.
      EXPECT_EQ(DM().ConnectionPath(), path);
      EXPECT_TRUE(DM().Connected());
      ExpectPage(w, 0);
      if (c.finish) {
        // Jumps straight to the last page: finishing does not require the pages between to be
        // visited.
        ClickTab(w, 4);
        Click(w->btnNext);
      } else {
        Click(w->btnCancel);
      }
    });
    // Returns true on both rounds, as cancelling the wizard does not undo the creation of the
    // file.
    EXPECT_TRUE(CreateDataFile(path, folder.Path()));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(DM().ConnectionPath(), path);
    EXPECT_EQ(ReadSetting(SettingColumn::DefaultDigits), "2");
  }
  // DM() outlives this test, so the hook is cleared. Otherwise a file created later could open a
  // wizard that no callback closes.
  DM().ShowNewFileWizard = nullptr;
}

// ---- Screenshots -------------------------------------------------------------------
// Under xvfb-run with TW_SHOTS set, saves each window as a PNG to look at.

TEST_F(OptionsTest, Screenshots) {
  TW_SHOTS_OR_SKIP(dir);
  // Pending events are handled first, so that the picture shows the window laid out and painted.
  auto save = [&dir](QWidget* w, const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png")) << name.toStdString();
  };
  RunOptions([&](TfrmOptions* w) {
    save(w, "options");
    Click(w->btnCancel);
  });
  TQtUserPrompt qt;
  // The real prompt is needed here, since the scripted one answers without showing a dialog. The
  // fixture's prompt is set again below, before `qt` is destroyed.
  SetUserPrompt(&qt);
  WhenModal<TfrmPassword>([&](TfrmPassword* d) {
    QTest::keyClicks(d->txtPassword, "secret");
    save(d, "password_set_remove");
    // Cancel avoids the comparison of the two boxes, as only the first has been filled for the
    // picture.
    Click(d->btnCancel);
  });
  RunPasswordProtection(nullptr);
  SetUserPrompt(prompt.get());
  WhenModal<TfrmWizard>([&](TfrmWizard* w) {
    for (int i = 0; i < 5; ++i) {
      w->PageControl1->setCurrentIndex(i);
      save(w, QStringLiteral("wizard_%1").arg(i));
    }
    Click(w->btnCancel);
  });
  TfrmWizard w;
  w.exec();
}
