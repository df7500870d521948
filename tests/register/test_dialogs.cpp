// The standalone windows: message dialog and the Qt prompt, password dialog,
// missing-file choice, splash and backup progress window, driven as a user would.
#include "common/modal.h"
#include "common/qtprint.h"
#include "common/scriptedprompt.h"
#include "register/ubackupform.h"
#include "register/ufilenotfound.h"
#include "register/uqtprompt.h"
#include "register/usplash.h"
#include "register/uvistadlg.h"
#include "setup/upassword.h"
#include "store/uclock.h"
#include "store/usettings.h"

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
    dlg.Setup("Cap", "Top <b>message</b> & more", c.detail, c.icon, c.left, c.right,
              "bottom line");
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Cap");
    EXPECT_EQ(dlg.lblTopMessage->text(), "Top <b>message</b> & more");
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
    EXPECT_FALSE(dlg.lblMiddleMessage->isVisible());
    EXPECT_EQ(dlg.warnimg->isVisible(), c.icon == TIconKind::Warning);
    EXPECT_EQ(dlg.infoimg->isVisible(), c.icon == TIconKind::Information);
    EXPECT_EQ(dlg.questionimg->isVisible(), c.icon == TIconKind::Question);
    if (dlg.Button1->isVisible() && dlg.Button2->isVisible()) {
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
  EXPECT_LT(dlg.height(), TfrmVistaDlg::kExpandedHeight);
  Click(dlg.btnMore);
  EXPECT_FALSE(dlg.btnMore->isVisible());
  EXPECT_TRUE(dlg.lblMiddleMessage->isVisible());
  EXPECT_EQ(dlg.lblMiddleMessage->text(), "no such table: tbNothing");
  EXPECT_EQ(dlg.height(), TfrmVistaDlg::kExpandedHeight);
  // The detail lies inside the window, above the bottom strip's buttons.
  const QRect detail(dlg.lblMiddleMessage->mapTo(&dlg, QPoint()), dlg.lblMiddleMessage->size());
  EXPECT_TRUE(dlg.rect().contains(detail));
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
      {"Enter on the focused Button2", [](TfrmVistaDlg* d) {
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                         Qt::Key_Return);
       }, "Dis&card"},
      {"closed", [](TfrmVistaDlg* d) { d->close(); }, ""},
      {"Esc", [](TfrmVistaDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool focusedOnButton2 = false;
    WhenModal<TfrmVistaDlg>([&](TfrmVistaDlg* d) {
      focusedOnButton2 = d->focusWidget() == d->Button2;
      c.act(d);
    });
    EXPECT_EQ(ShowMessageDialog("Cap", "Message", "", TIconKind::Question, "Keep", "Dis&card",
                                "bottom"),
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
  const Case cases[] = {
      {"Yes", [](TfrmVistaDlg* d) { Click(d->Button1); }, true},
      {"No", [](TfrmVistaDlg* d) { Click(d->Button2); }, false},
      {"closed", [](TfrmVistaDlg* d) { d->close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString left, right, bottom, message, caption;
    bool question = false;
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
  qt.prompt.BarSink = [&](const QString& shown, int kind) {
    bar << QString::number(kind) + ":" + shown;
  };
  struct Case {
    int kind;
    TIconKind icon;
  };
  const Case cases[] = {{1, TIconKind::Warning}, {3, TIconKind::Warning},
                        {4, TIconKind::Information}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bool seen = false;
    WhenModal<TfrmVistaDlg>([&](TfrmVistaDlg* d) {
      seen = true;
      EXPECT_EQ(d->windowTitle(), ApplicationTitle());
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
      QTest::keyClicks(d->txtPassword, "s3cret Pass");
      c.finish(d);
      // The box is emptied as soon as the dialog closes.
      EXPECT_TRUE(d->txtPassword->text().isEmpty());
    });
    EXPECT_EQ(UserPrompt().AskPassword(""), c.expected);
    EXPECT_TRUE(focused);
    EXPECT_EQ(label,
              "The file that you are trying to open, is locked by a password.\n"
              "Please enter the password to be able to open the file.");
  }
}

TEST(PasswordDialog, LooksAndLimits) {
  TfrmPassword dlg;
  dlg.SetMessage("Please enter a password or press Cancel to remove password protection. "
                 "Passwords are case-sensitive.");
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Please enter password");
  EXPECT_EQ(dlg.btnOK->text(), "OK");
  EXPECT_EQ(dlg.btnCancel->text(), "Cancel");
  EXPECT_EQ(dlg.txtPassword->toolTip(), "Enter your password here");
  EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dlg.Label1->wordWrap());
  EXPECT_TRUE(dlg.Label1->text().startsWith("Please enter a password or press Cancel"));
  QTest::keyClicks(dlg.txtPassword, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(dlg.txtPassword->text(), "abcdefghijklmnopqrst");
  Click(dlg.btnOK);
  EXPECT_EQ(dlg.TakePassword(), "abcdefghijklmnopqrst");
  EXPECT_EQ(dlg.TakePassword(), "");  // handed out once
}

// ---- TfrmFileNotFound ------------------------------------------------------

TEST(FileNotFound, EachButtonChoosesAndClosingMeansNew) {
  struct Case {
    const char* name;
    std::function<void(TfrmFileNotFound*)> act;
    TFileNotFoundChoice expected;
  };
  const Case cases[] = {
      {"New", [](TfrmFileNotFound* d) { Click(d->btnNew); }, TFileNotFoundChoice::New},
      {"Open", [](TfrmFileNotFound* d) { Click(d->btnOpen); }, TFileNotFoundChoice::Open},
      {"Exit", [](TfrmFileNotFound* d) { Click(d->btnExit); }, TFileNotFoundChoice::Exit},
      {"closed", [](TfrmFileNotFound* d) { d->close(); }, TFileNotFoundChoice::New},
      {"Esc", [](TfrmFileNotFound* d) { QTest::keyClick(d, Qt::Key_Escape); },
       TFileNotFoundChoice::New},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList texts;
    WhenModal<TfrmFileNotFound>([&](TfrmFileNotFound* d) {
      texts << d->windowTitle() << d->Label4->text() << d->Label1->text() << d->Label2->text()
            << d->Label3->text() << d->btnNew->toolTip() << d->btnOpen->toolTip()
            << d->btnExit->toolTip();
      c.act(d);
    });
    EXPECT_EQ(TfrmFileNotFound::Execute(), c.expected);
    EXPECT_EQ(texts, QStringList({"File not found ...", "Select one of the options below",
                                  "Create a new Tillwick file ...",
                                  "Open an existing Tillwick file ...", "Exit the application",
                                  "Click here to create a new Tillwick file",
                                  "Click here to open an existing Tillwick file",
                                  "Quit Tillwick"}));
  }
}

// ---- TfrmSplash ------------------------------------------------------------

TEST(Splash, ShowsVersionBusyCursorAndClosesOnItsTimer) {
  tw::SetTimeScale(0.01);
  {
    TfrmSplash splash;
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(splash.ProgressBar1->minimum(), 0);
    EXPECT_EQ(splash.ProgressBar1->maximum(), 3);
    EXPECT_NEAR(splash.windowOpacity(), 240.0 / 255.0, 0.01);
    splash.show();
    const QString expected = QString("%1.%2.%3.%4  ")
                                 .arg(TW_VERSION_MAJOR)
                                 .arg(TW_VERSION_MINOR)
                                 .arg(TW_VERSION_PATCH)
                                 .arg(TW_VERSION_TWEAK);
    EXPECT_EQ(splash.Label2->text(), expected);
    EXPECT_TRUE(splash.Label2->alignment() & Qt::AlignRight);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    splash.SetProgress(2);
    EXPECT_EQ(splash.ProgressBar1->value(), 2);

    splash.Timer1->start();
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 5000);
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  tw::SetTimeScale(1);
}

// A question or message at start-up never stands behind the splash: the
// splash closes as soon as any dialog shows; the main window leaves it up.
TEST(Splash, GivesWayToTheFirstDialog) {
  struct Case {
    const char* name;
    std::function<QDialog*()> make;
  };
  const Case cases[] = {
      {"password", [] { return static_cast<QDialog*>(new TfrmPassword); }},
      {"file not found", [] { return static_cast<QDialog*>(new TfrmFileNotFound); }},
      {"message", [] { return static_cast<QDialog*>(new TfrmVistaDlg); }},
      {"plain dialog", [] { return new QDialog; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmSplash splash;
    splash.show();
    splash.Timer1->start();
    QWidget main;
    main.show();
    splash.raise();
    EXPECT_TRUE(splash.isVisible());  // the main window does not close it
    std::unique_ptr<QDialog> dialog(c.make());
    dialog->open();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dialog->close();
  }
}

// ---- TfrmBackup ------------------------------------------------------------

TEST(BackupForm, ModeSetsCaptionAndPicture) {
  for (TBackupMode mode : {TBackupMode::Backup, TBackupMode::Restore}) {
    const bool backup = mode == TBackupMode::Backup;
    TfrmBackup form;
    EXPECT_EQ(form.lblFromText->text(), "-");
    EXPECT_EQ(form.lblToText->text(), "-");
    form.SetMode(mode);
    form.SetPaths("/home/u/home.tillwick", "/home/u/home.tillwick.before_startup.zip");
    form.show();
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.windowTitle(), backup ? "Backup" : "Restore");
    EXPECT_EQ(form.imgCompress->isVisible(), backup);
    EXPECT_EQ(form.imgDecompress->isVisible(), !backup);
    EXPECT_EQ(form.lblFromText->text(), "/home/u/home.tillwick");
    EXPECT_EQ(form.Label1->text(), "Please wait ...");
    EXPECT_EQ(form.btnCancel->text(), "&Cancel");
    EXPECT_EQ(form.btnCancel->toolTip(), "Cancel the current action");
    // Three steps fill the bar.
    for (int expected : {33, 66, 99}) {
      form.StepIt();
      EXPECT_EQ(form.ProgressBar1->value(), expected);
    }
    form.close();
    EXPECT_FALSE(form.Cancelled());  // the owner closing it is no cancellation
  }
}

TEST(BackupForm, CancelReportsAndCloses) {
  for (TBackupMode mode : {TBackupMode::Backup, TBackupMode::Restore}) {
    TScriptedPrompt user;
    TfrmBackup form;
    QSignalSpy spy(&form, &TfrmBackup::CancelRequested);
    form.SetMode(mode);
    form.show();
    Click(form.btnCancel);
    EXPECT_TRUE(form.Cancelled());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(user.BarTexts(0), QStringList({mode == TBackupMode::Backup ? "Backup cancelled."
                                                                          : "Restore cancelled."}));
  }
}
