// The user's configuration folder holds the preferences file and nothing else of ours, even
// after the platform's own open-file dialog and colour picker were used. The dialogs here are
// Qt's real ones, answered as a user would; the folder is the test process's own.
#include "buildinfo.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "shell/app.h"
#include "shell/crypt.h"
#include "shell/menu.h"
#include "support/testpictures.h"
#include "support/testqtfiles.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the next modal dialog once it is up (the call that shows it waits in its own loop).
void whenModalDialog(std::function<void(QWidget *)> answer) {
  QTimer::singleShot(0, qApp, [answer] {
    if (QWidget *dialog = QApplication::activeModalWidget())
      answer(dialog);
    else
      whenModalDialog(answer);
  });
}

// What lies in the configuration folder, by name.
QStringList configurationFolder() {
  return entries(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

TEST(ConfigurationFolder, HoldsOnlyThePreferencesAfterTheOpenDialogAndTheColourPicker) {
  ASSERT_NO_FATAL_FAILURE(writeCurrentPreferences(preferencesPath()));
  QTemporaryDir files;
  const QString picture = files.filePath(QStringLiteral("background.png"));
  ASSERT_TRUE(testpictures::flat({640, 480}, Qt::white).save(picture));

  RunningApp running;

  // File > Import Image: the user picks the picture in the open dialog.
  bool openDialogShown = false;
  whenModalDialog([&](QWidget *dialog) {
    auto *open = qobject_cast<QFileDialog *>(dialog);
    ASSERT_NE(open, nullptr);
    openDialogShown = true;
    open->selectFile(picture);
    static_cast<QDialog *>(open)->accept(); // its Open button
  });
  menu().findItem(QStringLiteral("FileImportImage"))->trigger();
  settle();
  EXPECT_TRUE(openDialogShown);
  EXPECT_EQ(mainWin().ImageSource.AbsolutePath(), picture);

  // The back colour's swatch: the user adds a custom colour and confirms.
  bool pickerShown = false;
  whenModalDialog([&](QWidget *dialog) {
    auto *picker = qobject_cast<QColorDialog *>(dialog);
    ASSERT_NE(picker, nullptr);
    pickerShown = true;
    picker->setCurrentColor(QColor(10, 20, 30));
    for (QPushButton *button : picker->findChildren<QPushButton *>()) {
      if (button->text().contains(QStringLiteral("Custom")))
        button->click();
    }
    picker->accept();
  });
  QWidget *swatch = windowInfo().CanvasBackColor;
  QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
  settle();
  EXPECT_TRUE(pickerShown);
  EXPECT_EQ(mainWin().BackgroundColor, QColor(10, 20, 30));

  // Quitting writes the preferences.
  windowInfo().close();
  settle();
  EXPECT_EQ(configurationFolder().join(QStringLiteral(", ")).toStdString(), "KelvoryPrefs");
}

} // namespace
