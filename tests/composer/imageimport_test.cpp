#include "composer/importfixtures.h"

#include "platform/base/textnumber.h"
#include "platform/menus.h"
#include "shell/app.h"
#include "support/testmovies.h"
#include "support/testpictures.h"

#include <QAccessible>
#include <QColorSpace>
#include <QDir>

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

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageSizeTest,
    ::testing::Values(
        SizeCase{"minimum", {239, 196}, {320, 240}, ""},
        SizeCase{"narrow", {239, 196}, {319, 240}, "Choose a bigger image ! minimum size required : 320 x 240"},
        SizeCase{"low", {239, 196}, {320, 239}, "Choose a bigger image ! minimum size required : 320 x 240"},
        SizeCase{"frameExactly", {320, 256}, {320, 256}, ""},
        SizeCase{"frameTaller", {320, 256}, {320, 240}, "Choose a bigger image ! minimum size required for this movie : 320 x 256"},
        // Both tests fail: only the frame's message is shown.
        SizeCase{"bothFail", {320, 256}, {300, 200}, "Choose a bigger image ! minimum size required for this movie : 320 x 256"},
        SizeCase{"frameWider", {400, 100}, {399, 300}, "Choose a bigger image ! minimum size required for this movie : 400 x 100"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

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

// The background as the canvas draws it, without the movie frame over it.
QImage drawnBackground() {
  DalvoCanvas *canvas = mainWin().CanvasImg;
  QImage drawn(canvas->size(), QImage::Format_RGB32);
  drawn.fill(Qt::black);
  canvas->render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return drawn;
}

QPoint labelPosition() {
  return {platform::Val(windowInfo().Posx->text()), platform::Val(windowInfo().Posy->text())};
}

// The frame's corner on the picture, from the frame itself.
QPoint frameOnPicture() {
  const MainWin &composer = mainWin();
  return composer.CanvasMovie->pos() + composer.CanvasImg->pos() -
         QPoint(composer.jLeft, composer.jTop + composer.CanvasImg->y());
}

struct PictureSequence {
  const char *name;
  std::vector<QSize> pictures; // imported one after the other into a fresh composer
};

void PrintTo(const PictureSequence &c, std::ostream *os) { *os << c.name; }

class ImageSequenceTest : public ImportTest,
                          public ::testing::WithParamInterface<PictureSequence> {};

// A picture smaller than the canvas (480 x 340 when the composer is made) scrolls nowhere: it is
// drawn from the canvas's corner, the frame centred on it, and so is every picture after it.
TEST_P(ImageSequenceTest, PictureIsDrawnFromTheCornerWithTheFrameCentred) {
  for (const QSize size : GetParam().pictures) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    importImage(image(QStringLiteral("picture-%1x%2.png").arg(size.width()).arg(size.height()),
                      size.width(), size.height()));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    settle();
    EXPECT_EQ(QPoint(composer().jLeft, composer().jTop), QPoint(0, 0));
    for (const QScrollBar *bar : {composer().ScrollBarHor, composer().ScrollBarVert}) {
      EXPECT_EQ(bar->minimum(), 0);
      EXPECT_EQ(bar->value(), 0);
    }
    EXPECT_EQ(composer().ScrollBarHor->maximum(), size.width() - composer().CanvasImg->width());
    EXPECT_EQ(composer().ScrollBarVert->maximum(), size.height() - composer().CanvasImg->height());
    const QRect seen(QPoint(0, 0), composer().CanvasImg->size().boundedTo(size));
    EXPECT_EQ(drawnBackground().copy(seen),
              testpictures::checkered(size.width(), size.height()).copy(seen));
    const QPoint centred((size.width() - 239) / 2, (size.height() - 196) / 2);
    EXPECT_EQ(frameOnPicture(), centred);
    EXPECT_EQ(labelPosition(), centred);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pictures, ImageSequenceTest,
    ::testing::Values(
        PictureSequence{"smallestThenLarger", {{320, 240}, {1000, 800}}},
        PictureSequence{"smallerTwiceThenLarger", {{400, 300}, {320, 240}, {1000, 800}}},
        PictureSequence{"largerThenSmaller", {{1000, 800}, {400, 300}}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// The movie's frame is pulled up onto a picture smaller than the canvas; the inspector and so the
// page give the place where it lies on the picture.
TEST_F(ImageImport, MovieOnAPictureSmallerThanTheCanvasShowsWhereItLies) {
  setController(true);
  importImage(image(QStringLiteral("small.png"), 400, 300));
  settle();
  dialogs.answerOpen(movie(QStringLiteral("clip.mov"), 320, 240));
  composer().ImportMovie()->trigger();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
  ASSERT_EQ(composer().CanvasMovie->size(), QSize(320, 256));
  // Centred at 80, 52 for the 239 x 196 frame, then pulled up to the picture's bottom edge.
  EXPECT_EQ(frameOnPicture(), QPoint(80, 44));
  EXPECT_EQ(labelPosition(), QPoint(80, 44));
  EXPECT_EQ(QPoint(composer().jLeft, composer().jTop), QPoint(0, 0));
}

// Whatever the file's kind of pixels, the background holds them as 32-bit colours, one to one.
TEST_F(ImageImport, EveryKindOfPixelsBecomesA32BitBackground) {
  const QImage pattern = testpictures::checkered(400, 300);
  const struct {
    const char *name;
    QImage picture;
    const char *format;
  } cases[] = {
      // clang-format off
      {"colour.jpg", pattern, "JPEG"},
      {"grey.jpg", pattern.convertToFormat(QImage::Format_Grayscale8), "JPEG"},
      {"palette.png", pattern.convertToFormat(QImage::Format_Indexed8), "PNG"},
      {"rgb.png", pattern.convertToFormat(QImage::Format_RGB888), "PNG"},
      // Opaque, in files that could hold transparency.
      {"opaque.png", pattern.convertToFormat(QImage::Format_ARGB32), "PNG"},
      {"opaque16.png", pattern.convertToFormat(QImage::Format_RGBA64), "PNG"},
      // clang-format on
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

// The background is a new white picture with the file's picture drawn on it: what is transparent
// shows white, what is half transparent is blended over white, on the canvas as in the document
// that the export reads.
TEST_F(ImageImport, TransparentPixelsShowWhiteAndHalfTransparentOnesBlendOverWhite) {
  const QString png = dir.filePath(QStringLiteral("see-through.png"));
  ASSERT_TRUE(testpictures::seeThrough(400, 300).save(png));
  const QString gif = testmovies::makeTransparentGif(
      dir.filePath(QStringLiteral("see-through.gif")), {400, 300}, QColor(40, 120, 200));
  ASSERT_FALSE(gif.isEmpty());
  const QImage checkered = testpictures::checkered(400, 300);
  const struct {
    const char *name;
    QString path;
    QPoint at;
    QRgb expected;
  } cases[] = {
      // clang-format off
      {"transparent, storing green", png, {50, 150}, qRgb(255, 255, 255)},
      {"half-transparent red", png, {150, 150}, qRgb(255, 127, 127)},
      {"opaque beside them", png, {300, 150}, checkered.pixel(300, 150)},
      {"transparent colour of a GIF, storing green", gif, {50, 150}, qRgb(255, 255, 255)},
      {"opaque colour of a GIF", gif, {300, 150}, qRgb(40, 120, 200)},
      // clang-format on
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    importImage(c.path);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    settle();
    EXPECT_EQ(composer().CanvasImg->pic.image().pixel(c.at), c.expected);
    EXPECT_EQ(drawnBackground().pixel(c.at), c.expected);
  }
}

// The inspector shows the sizes of a picture longer than its number labels were drawn for, and
// the frame's place on it, whole.
TEST_F(ImageImport, SizesOfAVeryLongPictureShowWhole) {
  for (const QSize size : {QSize(10000, 240), QSize(320, 10000)}) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    const QString path = dir.filePath(QStringLiteral("long.png"));
    ASSERT_TRUE(testpictures::flat(size, QColor(40, 120, 200)).save(path));
    importImage(path);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    settle();
    EXPECT_EQ(inspector().widthimage->text(), QString::number(size.width()));
    EXPECT_EQ(inspector().heightimage->text(), QString::number(size.height()));
    for (const QLabel *label :
         {inspector().widthimage, inspector().heightimage, inspector().Posx, inspector().Posy}) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                label->contentsRect().width())
          << label->objectName().toStdString() << " " << label->text().toStdString();
    }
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

  const QByteArray jpeg = readFile(image(QStringLiteral("whole.jpg"), 400, 300));
  ASSERT_FALSE(jpeg.isEmpty());
  const QString damaged = dir.filePath("damaged.jpg");
  ASSERT_NO_FATAL_FAILURE(writeFile(damaged, jpeg.left(jpeg.size() / 2)));

  dialogs.answerOpen(damaged);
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
