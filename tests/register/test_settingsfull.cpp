// A full disk while Tillwick starts and exits: settings.ini stays byte for
// byte and the user is told, for a file smaller than a write buffer and for
// one larger than the book.
#include "common/filesizelimit.h"
#include "register/mainfixture.h"
#include "store/usettings.h"
#include "store/ustore.h"

#include <QDir>
#include <QFileInfo>

TEST_F(TMainTest, AFullDiskAtStartAndAtExitLeavesSettingsIniAsItWas) {
  WriteSettingText(SettingColumn::AutoBackup, QStringLiteral("N"));  // only settings.ini is written
  const QString ini = folder.File(QStringLiteral("settings.ini"));
  // The writer's reason follows the text.
  const QString warning = QStringLiteral("Could not write to settings file: File too large");
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "small");
    QFile::remove(ini);
    SetIni(QStringLiteral("last_opened_db"), bookPath);
    if (large) {
      QByteArray padding = "\n[notes]\n";
      while (padding.size() < QFileInfo(bookPath).size() + 64 * 1024)
        padding += "; a line that Tillwick keeps as it is\n";
      WriteAll(ini, ReadAll(ini) + padding);
    }
    const QByteArray before = ReadAll(ini);
    prompt->Clear();
    {
      // Every key the start (the week of the update check) and the exit
      // (digits, window position) write is new: the file would grow.
      TFileSizeLimit full(static_cast<rlim_t>(before.size()));
      ASSERT_TRUE(full.Ok());
      auto w = StartMain();
      ASSERT_FALSE(w->EndRequested());
      EXPECT_EQ(w->CurrentDataFile(), bookPath);
      EXPECT_TRUE(prompt->Saw(warning));
      EXPECT_EQ(ReadAll(ini), before);

      prompt->Clear();
      FindControl<QAction>(*w, "Exit1")->trigger();
      EXPECT_TRUE(w->EndRequested());
      EXPECT_TRUE(prompt->Saw(warning));
    }
    EXPECT_EQ(ReadAll(ini), before);
    const QStringList leftovers =
        QDir(folder.Path())
            .entryList({QStringLiteral(".settings.ini*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u' ').toStdString();
  }
}
