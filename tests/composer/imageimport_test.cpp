#include "composer/importfixtures.h"

#include "shell/app.h"
#include "support/testpictures.h"

#include <QAccessible>
#include <QColorSpace>
#include <QDir>
#include <QFile>

namespace {

const QString kImageFilter =
    QStringLiteral("image/x-tiff;image/x-macpict;image/jpeg;image/gif;image/x-png");
const QString kMinimumMessage =
    QStringLiteral("Choose a bigger image ! minimum size required : 320 x 240");

using ImageImport = ImportTest;

TEST_F(ImageImport, RefusedInGetImageFromMovieModeBeforeAnyDialog) {
  setImageFromMovie(true);
  app()._FileImportImage_Action();
  EXPECT_EQ(dialogs.messages,
            QStringList{"Disable 'Get image from movie' to be able to import image"});
  EXPECT_TRUE(dialogs.openFilters.isEmpty());
  EXPECT_TRUE(composer().ImageSource.isNull());
}

TEST_F(ImageImport, CancelChangesNothing) {
  const QImage before = composer().CanvasImg->pic.image();
  dialogs.answerOpen(std::nullopt);
  EXPECT_FALSE(app()._FileImportImage_Action());
  EXPECT_EQ(dialogs.openFilters, QStringList{kImageFilter});
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(composer().ImageSource.isNull());
  EXPECT_EQ(composer().CanvasImg->pic.image(), before);
}

struct SizeCase {
  const char *name;
  QSize frame;
  QSize picture;
  const char *message; // empty: accepted
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class ImageSizeTest : public ImportTest, public ::testing::WithParamInterface<SizeCase> {};

// The frame test comes first and lets equal sizes pass; the minimum is 320 x 240.
TEST_P(ImageSizeTest, MenuImportTestsFrameThenMinimum) {
  const SizeCase &c = GetParam();
  setFrame(c.frame.width(), c.frame.height());
  const QString path = image(QStringLiteral("picture.png"), c.picture.width(), c.picture.height());
  dialogs.answerOpen(path);
  app()._FileImportImage_Action();
  const QString expected = QString::fromLatin1(c.message);
  if (expected.isEmpty()) {
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(composer().CanvasImg->pic.image().size(), c.picture);
  } else {
    EXPECT_EQ(dialogs.messages, QStringList{expected});
  }
  EXPECT_EQ(composer().ImageSource.AbsolutePath(), path); // recorded whatever the outcome
  EXPECT_EQ(inspector().FieldImageName->text(), "picture.png");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageSizeTest,
    ::testing::Values(
        SizeCase{"minimum", {239, 196}, {320, 240}, ""},
        SizeCase{"narrow",
                 {239, 196},
                 {319, 240},
                 "Choose a bigger image ! minimum size required : 320 x 240"},
        SizeCase{"low",
                 {239, 196},
                 {320, 239},
                 "Choose a bigger image ! minimum size required : 320 x 240"},
        SizeCase{"frameExactly", {320, 256}, {320, 256}, ""},
        SizeCase{"frameTaller",
                 {320, 256},
                 {320, 240},
                 "Choose a bigger image ! minimum size required for this movie : 320 x 256"},
        // Both tests fail: only the frame's message is shown.
        SizeCase{"bothFail",
                 {320, 256},
                 {300, 200},
                 "Choose a bigger image ! minimum size required for this movie : 320 x 256"},
        SizeCase{"frameWider",
                 {400, 100},
                 {399, 300},
                 "Choose a bigger image ! minimum size required for this movie : 400 x 100"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImageImport, AcceptedPictureBecomesTheBackgroundWithTheFrameCentred) {
  setFrame(239, 196);
  const QString path = image(QStringLiteral("sunset.png"), 640, 481);
  dialogs.answerOpen(path);
  app()._FileImportImage_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty());
  const platform::Picture &pic = composer().CanvasImg->pic;
  EXPECT_EQ(pic.image().format(), QImage::Format_RGB32);
  EXPECT_EQ(pic.Width(), 640);
  EXPECT_EQ(pic.Height(), 481);
  EXPECT_EQ(pic.image(), testpictures::checkered(640, 481));
  EXPECT_EQ(inspector().widthimage->text(), "640");
  EXPECT_EQ(inspector().heightimage->text(), "481");
  // (640 - 239) / 2 and (481 - 196) / 2, halves dropped.
  EXPECT_EQ(composer().CanvasMovie->pos(), QPoint(200, 142));
  EXPECT_TRUE(composer().resetwindow);
}

TEST_F(ImageImport, PictureAsLargeAsTheFrameSetsTheScrollMaxima) {
  setFrame(320, 256);
  composer().CanvasImg->resize(480, 340);
  dialogs.answerOpen(image(QStringLiteral("exact.png"), 320, 256));
  app()._FileImportImage_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(composer().CanvasMovie->pos(), QPoint(0, 0));
  EXPECT_EQ(composer().ScrollBarHor->maximum(), 0);
  EXPECT_EQ(composer().ScrollBarVert->maximum(), 256);

  dialogs.answerOpen(image(QStringLiteral("big.png"), 800, 600));
  composer().CanvasImg->resize(480, 340);
  app()._FileImportImage_Action();
  EXPECT_EQ(composer().ScrollBarHor->maximum(), 800 - 480);
  EXPECT_EQ(composer().ScrollBarVert->maximum(), 600 - 340);
}

// Whatever the file's kind of pixels, the background holds them as 32-bit colours, one to one.
TEST_F(ImageImport, EveryKindOfPixelsBecomesA32BitBackground) {
  const QImage pattern = testpictures::checkered(400, 300);
  const struct {
    const char *name;
    QImage picture;
    const char *format;
  } cases[] = {
      {"colour.jpg", pattern, "JPEG"},
      {"grey.jpg", pattern.convertToFormat(QImage::Format_Grayscale8), "JPEG"},
      {"palette.png", pattern.convertToFormat(QImage::Format_Indexed8), "PNG"},
      {"rgb.png", pattern.convertToFormat(QImage::Format_RGB888), "PNG"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(c.picture.save(path, c.format));
    dialogs.answerOpen(path);
    app()._FileImportImage_Action();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    const QImage &pic = composer().CanvasImg->pic.image();
    EXPECT_EQ(pic.format(), QImage::Format_RGB32);
    EXPECT_EQ(pic, QImage(path).convertToFormat(QImage::Format_RGB32));
  }
}

// The file's resolution, texts and colour profile are not the document's: the background is a
// plain picture, as a new one is, and the export's JPEG files carry none of them.
TEST_F(ImageImport, FileDescriptionStaysOutOfTheBackground) {
  QImage described = testpictures::checkered(400, 300);
  described.setDotsPerMeterX(11811);
  described.setDotsPerMeterY(5906);
  described.setText(QStringLiteral("Description"), QStringLiteral("holiday"));
  described.setColorSpace(QColorSpace::DisplayP3);
  const QImage plain = platform::Picture(1, 1).image();
  for (const char *name : {"described.jpg", "described.png"}) {
    SCOPED_TRACE(name);
    const QString path = dir.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(described.save(path));
    ASSERT_TRUE(QImage(path).colorSpace().isValid()) << "the file carries a profile";
    dialogs.answerOpen(path);
    app()._FileImportImage_Action();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    const QImage &pic = composer().CanvasImg->pic.image();
    EXPECT_EQ(pic.dotsPerMeterX(), plain.dotsPerMeterX());
    EXPECT_EQ(pic.dotsPerMeterY(), plain.dotsPerMeterY());
    EXPECT_TRUE(pic.textKeys().isEmpty()) << pic.textKeys().join(',').toStdString();
    EXPECT_FALSE(pic.colorSpace().isValid());
    EXPECT_EQ(pic.size(), QSize(400, 300));
  }
}

TEST_F(ImageImport, RefusedPictureLeavesTheBackgroundButStaysRecorded) {
  setFrame(239, 196);
  dialogs.answerOpen(image(QStringLiteral("first.png"), 400, 300));
  app()._FileImportImage_Action();
  const QImage accepted = composer().CanvasImg->pic.image();
  const QPoint frame = composer().CanvasMovie->pos();
  const int horizontal = composer().ScrollBarHor->maximum();
  const int vertical = composer().ScrollBarVert->maximum();
  composer().resetwindow = false;

  const QString refused = image(QStringLiteral("small.png"), 319, 240);
  dialogs.answerOpen(refused);
  app()._FileImportImage_Action();
  EXPECT_EQ(dialogs.messages, QStringList{kMinimumMessage});
  EXPECT_EQ(composer().CanvasImg->pic.image(), accepted);
  EXPECT_EQ(composer().CanvasMovie->pos(), frame);
  EXPECT_EQ(composer().ScrollBarHor->maximum(), horizontal);
  EXPECT_EQ(composer().ScrollBarVert->maximum(), vertical);
  EXPECT_FALSE(composer().resetwindow);
  EXPECT_EQ(inspector().widthimage->text(), "400");
  EXPECT_EQ(composer().ImageSource.AbsolutePath(), refused);
  EXPECT_EQ(inspector().FieldImageName->text(), "small.png");
}

// A damaged or unreadable file is named to the user; the background never turns black.
TEST_F(ImageImport, UnreadablePictureIsReportedAndChangesNoBackground) {
  dialogs.answerOpen(image(QStringLiteral("first.png"), 400, 300));
  app()._FileImportImage_Action();
  const QImage accepted = composer().CanvasImg->pic.image();

  QFile whole(image(QStringLiteral("whole.jpg"), 400, 300));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray jpeg = whole.readAll();
  QFile damaged(dir.filePath("damaged.jpg"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(jpeg.left(jpeg.size() / 2));
  damaged.close();

  dialogs.answerOpen(damaged.fileName());
  app()._FileImportImage_Action();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages.first().startsWith(
      "The image \"damaged.jpg\" can't be used: the picture data is damaged"))
      << dialogs.messages.first().toStdString();
  EXPECT_EQ(composer().CanvasImg->pic.image(), accepted);
  EXPECT_EQ(inspector().FieldImageName->text(), "damaged.jpg");
}

TEST_F(ImageImport, FolderIsRefusedBeforeItIsRecorded) {
  dialogs.answerOpen(image(QStringLiteral("first.png"), 400, 300));
  app()._FileImportImage_Action();
  const QImage accepted = composer().CanvasImg->pic.image();
  const QString folder = dir.filePath("photo.jpg");
  ASSERT_TRUE(QDir().mkdir(folder));
  dialogs.answerOpen(folder);
  app()._FileImportImage_Action();
  EXPECT_EQ(dialogs.messages,
            QStringList{"The folder \"photo.jpg\" can't be imported as an image: an image is "
                        "a file."});
  EXPECT_EQ(composer().ImageSource.Name(), "first.png");
  EXPECT_EQ(inspector().FieldImageName->text(), "first.png");
  EXPECT_EQ(composer().CanvasImg->pic.image(), accepted);
}

// The name is taken as the system gives it; the bytes that are no UTF-8 show as U+FFFD.
TEST_F(ImageImport, NameThatIsNotUtf8IsImported) {
  setFrame(239, 196);
  const platform::FolderItem file =
      copyNamed(image(QStringLiteral("source.png"), 400, 300), "\xE9t\xE9.png");
  dialogs.answerOpen(file);
  app()._FileImportImage_Action();
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
  EXPECT_EQ(composer().ImageSource, file);
  EXPECT_EQ(inspector().FieldImageName->text(), QStringLiteral("\uFFFDt\uFFFD.png"));
  EXPECT_EQ(composer().CanvasImg->pic.image(), testpictures::checkered(400, 300));
}

TEST_F(ImageImport, PictWithQuickTimeJpegIsReadNotBlack) {
  dialogs.answerOpen(testData(QStringLiteral("pict/jpeg-400x300.pict")));
  app()._FileImportImage_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
  const QImage &pic = composer().CanvasImg->pic.image();
  EXPECT_EQ(pic.size(), QSize(400, 300));
  const QImage expected(testData(QStringLiteral("pict/jpeg-400x300.expected.png")));
  const QRgb centre = pic.pixel(200, 150);
  EXPECT_NEAR(qGreen(centre), qGreen(expected.pixel(200, 150)), 8);
  EXPECT_NE(pic.convertToFormat(QImage::Format_Grayscale8).pixelColor(200, 150), QColor(Qt::black));
}

// What the user reads in a label (its accessible name is the text as shown, markup taken out).
std::string shownText(QWidget *label) {
  return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name).toStdString();
}

// File names are shown as they are: a name that looks like markup is not read as markup.
TEST_F(ImageImport, NamesThatLookLikeMarkupShowAsTheyAre) {
  dialogs.answerOpen(image(QStringLiteral("<b>photo.png"), 640, 480));
  app()._FileImportImage_Action();
  dialogs.answerOpen(movie(QStringLiteral("<i>clip.mov"), 320, 240));
  app()._ImportMovie_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
  EXPECT_EQ(shownText(inspector().FieldImageName), "<b>photo.png");
  EXPECT_EQ(shownText(inspector().FieldMovieName), "<i>clip.mov");
}

} // namespace
