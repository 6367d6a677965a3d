// Without its media module beside the executable (this test is built where there is none), the
// application still starts and reads plain pictures; what needs a movie says why it cannot.
#include "composer/importfixtures.h"

#include "composer/windowqt.h"
#include "platform/mediasupport.h"
#include "shell/app.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class MissingMediaModule : public ImportTest {
protected:
  // The loader's reason, as the system words it.
  static QString reason() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("libkelvorymedia.so") +
           QStringLiteral(": cannot open shared object file: No such file or directory");
  }
};

TEST_F(MissingMediaModule, MovieImportSaysTheMovieSupportCannotBeLoaded) {
  setBackground(800, 600);
  dialogs.answerOpen(movie(QStringLiteral("first.mov"), 320, 240));
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList{"The movie support cannot be loaded: " + reason() + "."});
  EXPECT_TRUE(composer().MovieSource.isNull());
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
}

TEST_F(MissingMediaModule, FramePickerSaysSoAndCloses) {
  composer().MovieSource = platform::FolderItem::fromPath(movie("first.mov", 320, 240));
  inspector().BevelButton1_Action();
  EXPECT_EQ(dialogs.messages, QStringList{"The movie support cannot be loaded: " + reason() + "."});
  EXPECT_FALSE(windowQT().isVisible());
}

TEST_F(MissingMediaModule, PictImportIsRefusedWithTheReason) {
  dialogs.answerOpen(testData("pict/direct-320x240.pict"));
  app()._FileImportImage_Action();
  EXPECT_EQ(dialogs.messages,
            QStringList{"The image \"direct-320x240.pict\" can't be used: the PICT support cannot "
                        "be loaded (" +
                        reason() + ")."});
}

TEST_F(MissingMediaModule, PlainPicturesNeedNoModule) {
  dialogs.answerOpen(image(QStringLiteral("picture.png"), 640, 480));
  app()._FileImportImage_Action();
  EXPECT_EQ(dialogs.messages, QStringList());
  EXPECT_EQ(inspector().FieldImageName->text(), "picture.png");
  EXPECT_EQ(composer().CanvasImg->pic.image().size(), QSize(640, 480));
}

} // namespace
