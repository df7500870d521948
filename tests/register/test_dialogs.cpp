// The standalone windows of the main window: missing-file choice, splash and
// backup progress window, driven as a user would.
#include "common/modal.h"
#include "common/qtprint.h"
#include "common/scriptedprompt.h"
#include "register/ubackupform.h"
#include "register/ufilenotfound.h"
#include "register/usplash.h"
#include "ui/upassword.h"
#include "ui/uvistadlg.h"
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

// ---- TfrmFileNotFound ------------------------------------------------------

TEST(FileNotFound, EachButtonChoosesAndClosingMeansNew) {
  // Each case pairs an action on the open window with the value Execute() must return for it.
  // Closing and Esc have cases of their own because neither goes through a button, so the result
  // then has to come from the window's default.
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
    // Set up before Execute(), which returns only when the window has gone. The texts are read
    // ahead of c.act(d) because that call ends the window.
    WhenModal<TfrmFileNotFound>([&](TfrmFileNotFound* d) {
      texts << d->windowTitle() << d->Label4->text() << d->Label1->text() << d->Label2->text()
            << d->Label3->text() << d->btnNew->toolTip() << d->btnOpen->toolTip()
            << d->btnExit->toolTip();
      c.act(d);
    });
    EXPECT_EQ(TfrmFileNotFound::Execute(), c.expected);
    // The list is filled only inside the handler, so a window that never came up leaves it empty
    // and fails here.
    EXPECT_EQ(texts,
              QStringList({"File not found ...", "Select one of the options below",
                           "Create a new Tillwick file ...", "Open an existing Tillwick file ...",
                           "Exit the application", "Click here to create a new Tillwick file",
                           "Click here to open an existing Tillwick file", "Quit Tillwick"}));
  }
}

// ---- TfrmSplash ------------------------------------------------------------

TEST(Splash, ShowsVersionBusyCursorAndClosesOnItsTimer) {
  // The scale lives outside the splash object, so it is put back to 1 at the end; later tests
  // would otherwise run with shortened times.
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
    // ASSERT rather than EXPECT, since the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    splash.SetProgress(2);
    EXPECT_EQ(splash.ProgressBar1->value(), 2);

    splash.Timer1->start();
    // The macro keeps running the event loop for up to five seconds, which the timer needs in
    // order to fire.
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
    // A factory, so that a dialog comes into being only after the splash of its own pass is up.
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
    // An idle timer would satisfy the isActive() check below without showing that giving way stops
    // it.
    splash.Timer1->start();
    QWidget main;
    main.show();
    splash.raise();
    EXPECT_TRUE(splash.isVisible());  // the main window does not close it
    std::unique_ptr<QDialog> dialog(c.make());
    // open() shows the dialog and returns at once, unlike exec(), so the splash can be examined
    // while the dialog is still up.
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
    // Until SetPaths() is called both labels hold a dash.
    EXPECT_EQ(form.lblFromText->text(), "-");
    EXPECT_EQ(form.lblToText->text(), "-");
    form.SetMode(mode);
    form.SetPaths("/home/u/home.tillwick", "/home/u/home.tillwick.before_startup.zip");
    form.show();
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.windowTitle(), backup ? "Backup" : "Restore");
    // isVisible() is true only when the parent window is shown too, so the pictures can be checked
    // only after show().
    EXPECT_EQ(form.imgCompress->isVisible(), backup);
    EXPECT_EQ(form.imgDecompress->isVisible(), !backup);
    EXPECT_EQ(form.lblFromText->text(), "/home/u/home.tillwick");
    EXPECT_EQ(form.Label1->text(), "Please wait ...");
    EXPECT_EQ(form.btnCancel->text(), "&Cancel");
    EXPECT_EQ(form.btnCancel->toolTip(), "Cancel the current action");
    // Three steps fill the bar.
    for (int expected : {33, 66, 99}) {
      // A step adds 33, so the bar goes 33, 66, 99.
      form.StepIt();
      EXPECT_EQ(form.ProgressBar1->value(), expected);
    }
    form.close();
    EXPECT_FALSE(form.Cancelled());  // the owner closing it is no cancellation
  }
}

TEST(BackupForm, CancelReportsAndCloses) {
  for (TBackupMode mode : {TBackupMode::Backup, TBackupMode::Restore}) {
    // In place before the click, so that it records the message Cancel puts on the bar.
    TScriptedPrompt user;
    TfrmBackup form;
    QSignalSpy spy(&form, &TfrmBackup::CancelRequested);
    form.SetMode(mode);
    form.show();
    Click(form.btnCancel);
    EXPECT_TRUE(form.Cancelled());
    // Cancel also closes the form, and that close must not emit the signal a second time.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(user.BarTexts(0), QStringList({mode == TBackupMode::Backup ? "Backup cancelled."
                                                                         : "Restore cancelled."}));
  }
}
