#include "composer/importfixtures.h"

#include "support/testmovies.h"

#include "composer/windowqt.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <cctype>
#include <string>

namespace {

class DropImport : public ImportTest {
protected:
  // Drags the files onto the composer's canvas and drops them there, as the desktop does;
  // returns whether the canvas took the drag.
  bool drop(const QStringList &paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
      urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    return drop(data);
  }

  // Drops one file as a desktop describes it: a URI list whose path is the file's name in
  // percent-encoded bytes.
  bool drop(const platform::FolderItem &file) {
    QMimeData data;
    data.setData("text/uri-list",
                 "file://" +
                     QByteArray::fromStdString(file.path().native()).toPercentEncoding("/") +
                     "\r\n");
    return drop(data);
  }

  static bool drop(QMimeData &data) { return dropOnComposer(data); }

  static QString qvga() {
    static QTemporaryDir shared;
    static const QString path = testmovies::makeMovie(shared.filePath("qvga.mov"), 320, 240);
    return path;
  }
};

struct EndingCase {
  const char *name;
  const char *ending;
};

// The file name in letters and digits, every other byte as "_", behind the case's number;
// "Empty" for the empty name.
std::string endingCaseName(const EndingCase &c, size_t index) {
  std::string name = std::to_string(index) + "_";
  for (const char *p = c.name; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return *c.name ? name : name + "Empty";
}

void PrintTo(const EndingCase &c, std::ostream *os) { *os << '"' << c.name << '"'; }

class ReturnExtensionTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ReturnExtensionTest, IsTheLastFourBytesOfANameWithAPoint) {
  EXPECT_EQ(DalvoCanvas::ReturnExtension(QString::fromUtf8(GetParam().name)),
            QString::fromUtf8(GetParam().ending));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, ReturnExtensionTest,
    ::testing::Values(
        EndingCase{"movie.mov", ".mov"},
        EndingCase{"photo.jpeg", "jpeg"},
        EndingCase{"scan.tiff", "tiff"},
        EndingCase{"a.qt", "a.qt"},
        EndingCase{".mp4", ".mp4"},
        EndingCase{"x.y", "x.y"},
        EndingCase{"movie", ""},
        EndingCase{"", ""},
        EndingCase{"my.holiday", "iday"},
        EndingCase{"Film.MOV", ".MOV"},
        // bytes, not letters: "é" is two bytes in UTF-8
        EndingCase{"photo.jpé", "jpé"},
        EndingCase{"a.é", "a.é"}),
    [](const auto &info) { return endingCaseName(info.param, info.index); });
// clang-format on

class DropSizeTest : public DropImport, public ::testing::WithParamInterface<MovieSizeCase> {};

// A dropped 320 x 240 movie may fill the background exactly, controller bar counted.
TEST_P(DropSizeTest, DroppedMovieMayFillTheBackground) {
  const MovieSizeCase &c = GetParam();
  setController(c.controller);
  setBackground(c.background.width(), c.background.height());
  ASSERT_TRUE(drop({qvga()}));
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), qvga());
  expectQvgaOutcome(c);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes, DropSizeTest,
    ::testing::Values(
        MovieSizeCase{"controllerExact", true, {320, 256}, true},
        MovieSizeCase{"controllerTooLow", true, {320, 255}, false},
        MovieSizeCase{"controllerTooNarrow", true, {319, 256}, false},
        MovieSizeCase{"plainExact", false, {320, 240}, true},
        MovieSizeCase{"plainTooLow", false, {320, 239}, false}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(DropImport, OnlyRegisteredTypesAreAccepted) {
  const QString text = dir.filePath("notes.txt");
  ASSERT_NO_FATAL_FAILURE(writeFile(text, QByteArray()));
  EXPECT_FALSE(drop({text}));
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(composer().ImageSource.isNull());
}

TEST_F(DropImport, OnlyTheFirstOfSeveralFilesIsHandled) {
  setFrame(239, 196);
  const QString first = image(QStringLiteral("first.png"), 400, 300);
  const QString second = image(QStringLiteral("second.png"), 500, 400);
  ASSERT_TRUE(drop({first, second}));
  EXPECT_EQ(composer().ImageSource.AbsolutePath(), first);
  EXPECT_EQ(composer().CanvasImg->pic.Width(), 400);
}

TEST_F(DropImport, NameWithoutAPointIsRefused) {
  const QString path = image(QStringLiteral("picture.png"), 400, 300);
  const QString bare = dir.filePath("picture");
  ASSERT_TRUE(QFile::rename(path, bare));
  // The canvas would not take such a file; the handler still guards it.
  composer().CanvasImg->Event_DropObject(platform::FolderItem::fromPath(bare));
  EXPECT_EQ(dialogs.messages,
            QStringList{"Your file has no extension, Kelvory only accept files with extension."});
  EXPECT_TRUE(composer().ImageSource.isNull());
}

TEST_F(DropImport, ImagesTakeTheImageRoadByTheirLastFourBytes) {
  setFrame(239, 196);
  const QString jpeg = image(QStringLiteral("holiday.jpeg"), 400, 300);
  ASSERT_TRUE(drop({jpeg}));
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(composer().ImageSource.AbsolutePath(), jpeg);
  EXPECT_EQ(inspector().FieldImageName->text(), "holiday.jpeg");
  EXPECT_EQ(inspector().widthimage->text(), "400");
}

// ".qt" is a registered movie ending but not one of the three: the file goes to the picture
// reader, which cannot read it, and says so.
TEST_F(DropImport, MovieWithAnotherEndingTakesTheImageRoad) {
  const QString path = dir.filePath("clip.qt");
  ASSERT_TRUE(QFile::copy(qvga(), path));
  ASSERT_TRUE(drop({path}));
  EXPECT_TRUE(composer().MovieSource.isNull());
  EXPECT_EQ(composer().ImageSource.AbsolutePath(), path);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages.first().startsWith("The image \"clip.qt\" can't be used: "));
}

TEST_F(DropImport, CapitalMovieEndingIsAMovie) {
  setBackground(800, 600);
  const QString path = dir.filePath("CAMERA.MOV");
  ASSERT_TRUE(QFile::copy(qvga(), path));
  ASSERT_TRUE(drop({path}));
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), path);
  EXPECT_EQ(inspector().FieldMovieName->text(), "CAMERA.MOV");
}

// The desktop drops a folder whose name ends like a movie or an image as readily as a file.
TEST_F(DropImport, FolderIsRefusedBeforeItIsRecorded) {
  const struct {
    const char *name;
    const char *message;
  } cases[] = {
      // clang-format off
      {"CLIP.MOV", "The folder \"CLIP.MOV\" can't be imported as a movie: a movie is a file."},
      {"scan.png", "The folder \"scan.png\" can't be imported as an image: an image is a file."},
      // clang-format on
  };
  for (const auto &c : cases) {
    const QString folder = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(QDir().mkdir(folder));
    dialogs.messages.clear();
    ASSERT_TRUE(drop({folder}));
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromLatin1(c.message)});
    EXPECT_TRUE(composer().MovieSource.isNull());
    EXPECT_TRUE(composer().ImageSource.isNull());
    EXPECT_TRUE(inspector().FieldImageName->text().isEmpty());
    EXPECT_TRUE(inspector().FieldMovieName->text().isEmpty());
  }
}

// Names are taken as the system gives them, percent-encoded bytes in the dropped URI; the
// bytes that are no UTF-8 show as U+FFFD.
TEST_F(DropImport, NamesAreTakenAsTheSystemGivesThem) {
  setFrame(239, 196);
  const struct {
    const char *bytes;
    const char *shown;
  } names[] = {
      // clang-format off
      {"\xE9t\xE9", "\uFFFDt\uFFFD"},
      {"50% #1 \xC3\xA9t\xC3\xA9", "50% #1 \u00E9t\u00E9"},
      // clang-format on
  };
  for (const auto &name : names) {
    const QString shown = QString::fromUtf8(name.shown);
    const platform::FolderItem picture = copyNamed(image(QStringLiteral("source.png"), 400, 300),
                                                   (std::string(name.bytes) + ".png").c_str());
    ASSERT_TRUE(drop(picture)) << name.shown;
    EXPECT_EQ(composer().ImageSource, picture) << name.shown;
    EXPECT_EQ(inspector().FieldImageName->text(), shown + ".png");
    EXPECT_EQ(composer().CanvasImg->pic.Width(), 400);

    const platform::FolderItem movie =
        copyNamed(qvga(), (std::string(name.bytes) + ".mov").c_str());
    ASSERT_TRUE(drop(movie)) << name.shown;
    EXPECT_EQ(composer().MovieSource, movie) << name.shown;
    EXPECT_EQ(inspector().FieldMovieName->text(), shown + ".mov");
    EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
  }
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

TEST_F(DropImport, ImageInGetImageFromMovieModeIsRecordedButNotShown) {
  setImageFromMovie(true);
  const QImage before = composer().CanvasImg->pic.image();
  const QString path = image(QStringLiteral("ignored.png"), 400, 300);
  ASSERT_TRUE(drop({path}));
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(composer().ImageSource.AbsolutePath(), path);
  EXPECT_EQ(inspector().FieldImageName->text(), "ignored.png");
  EXPECT_EQ(composer().CanvasImg->pic.image(), before);
}

TEST_F(DropImport, MovieInGetImageFromMovieModeOpensThePicker) {
  setImageFromMovie(true);
  setBackground(100, 100);
  ASSERT_TRUE(drop({qvga()}));
  settle();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(windowQT().isVisible());
  windowQT().close();
}

} // namespace
