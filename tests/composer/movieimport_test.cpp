#include "composer/importfixtures.h"

#include "support/testmovies.h"

#include "composer/windowqt.h"
#include "platform/media/moviedecoder.h"
#include "shell/app.h"

#include <QApplication>
#include <QDir>
#include <QtEndian>

namespace {

using MovieImport = ImportTest;

class MovieStrictSizeTest : public ImportTest,
                            public ::testing::WithParamInterface<MovieSizeCase> {};

// A 320 x 240 movie from the File menu: strictly smaller than the background, the
// controller's 16 pixels counted in its height.
TEST_P(MovieStrictSizeTest, MenuImportWantsTheMovieStrictlySmaller) {
  const MovieSizeCase &c = GetParam();
  // One movie for the whole table.
  static QTemporaryDir shared;
  static const QString path = testmovies::makeMovie(shared.filePath("qvga.mov"), 320, 240);
  setController(c.controller);
  setBackground(c.background.width(), c.background.height());
  dialogs.answerOpen(path);
  app()._ImportMovie_Action();
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), path);
  expectQvgaOutcome(c);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes, MovieStrictSizeTest,
    ::testing::Values(
        MovieSizeCase{"controllerFits", true, {321, 257}, true},
        MovieSizeCase{"controllerTooLow", true, {321, 256}, false},
        MovieSizeCase{"controllerTooNarrow", true, {320, 257}, false},
        MovieSizeCase{"plainFits", false, {321, 241}, true},
        MovieSizeCase{"plainTooLow", false, {321, 240}, false},
        MovieSizeCase{"plainExactWidth", false, {320, 241}, false}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(MovieImport, CancelChangesNothing) {
  dialogs.answerOpen(std::nullopt);
  EXPECT_FALSE(app()._ImportMovie_Action());
  EXPECT_EQ(dialogs.openFilters, QStringList{"video/quicktime;video/mp4;video/x-m4v"});
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(composer().MovieSource.isNull());
}

TEST_F(MovieImport, SecondRefusedMovieKeepsTheFirstMoviesFacts) {
  setController(false);
  setBackground(800, 600);
  dialogs.answerOpen(movie(QStringLiteral("first.mp4"), 320, 240));
  app()._ImportMovie_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty());

  const QString big = movie(QStringLiteral("big.m4v"), 800, 480);
  dialogs.answerOpen(big);
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList{kMovieRefused});
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), big);
  EXPECT_EQ(inspector().FieldMovieName->text(), "first.mp4");
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
  EXPECT_EQ(inspector().FieldmovieHeight->text(), "240");
}

TEST_F(MovieImport, SoundOnlyMovieIsRefused) {
  setBackground(800, 600);
  dialogs.answerOpen(soundOnly(QStringLiteral("sound.mov")));
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList{kMovieRefused});
  EXPECT_EQ(composer().MovieSource.Name(), "sound.mov");
}

TEST_F(MovieImport, FileThatIsNoMovieIsNamedToTheUser) {
  setBackground(800, 600);
  for (const char *name : {"notes.mov", "truncated.mp4"}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (QByteArray(name) == "truncated.mp4") {
      const QByteArray whole = readFile(movie(QStringLiteral("whole.mp4"), 320, 240));
      ASSERT_FALSE(whole.isEmpty());
      ASSERT_NO_FATAL_FAILURE(
          writeFile(path, whole.left(whole.size() / 2))); // its index is at the end
    } else {
      ASSERT_NO_FATAL_FAILURE(writeFile(path, "words, not a movie\n"));
    }
    dialogs.messages.clear();
    dialogs.answerOpen(path);
    app()._ImportMovie_Action();
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("The file \"%1\" can't be opened as a movie.").arg(name)});
    EXPECT_EQ(composer().MovieSource.AbsolutePath(), path);
    EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
  }
}

// A folder named like a movie is no movie, in either mode: nothing is recorded, and the movie
// imported before stays the document's movie.
TEST_F(MovieImport, FolderIsRefusedBeforeItIsRecorded) {
  setBackground(800, 600);
  const QString first = movie(QStringLiteral("first.mov"), 320, 240);
  dialogs.answerOpen(first);
  app()._ImportMovie_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty());
  const QString folder = dir.filePath("clip.mov");
  ASSERT_TRUE(QDir().mkdir(folder));
  for (const bool fromMovie : {false, true}) {
    setImageFromMovie(fromMovie);
    dialogs.messages.clear();
    dialogs.answerOpen(folder);
    app()._ImportMovie_Action();
    settle();
    EXPECT_EQ(dialogs.messages,
              QStringList{"The folder \"clip.mov\" can't be imported as a movie: a movie is a "
                          "file."});
    EXPECT_EQ(composer().MovieSource.AbsolutePath(), first);
    EXPECT_EQ(inspector().FieldMovieName->text(), "first.mov");
    for (const QWidget *window : QApplication::topLevelWidgets())
      EXPECT_FALSE(window->objectName() == "WindowQT" && window->isVisible());
  }
}

// Movies that open, with their header and size, but from which no frame can be decoded.
struct UndecodableCase {
  const char *name;
  bool indexFirst; // the movie's index ('moov') before its media data
  QByteArray (*damage)(const QByteArray &movie);
};

void PrintTo(const UndecodableCase &c, std::ostream *os) { *os << c.name; }

// The file ends inside the chunk offsets, the last sample table of the index.
QByteArray tablesCut(const QByteArray &movie) { return movie.left(movie.lastIndexOf("stco") + 10); }

// Nothing after the media data's header.
QByteArray noMediaData(const QByteArray &movie) {
  return movie.left(movie.lastIndexOf("mdat") + 4);
}

// The media data's first half gone: the samples are read from the wrong places.
QByteArray firstHalfMissing(const QByteArray &movie) {
  const qsizetype data = movie.indexOf("mdat") + 4;
  const qsizetype index = movie.lastIndexOf("moov") - 4;
  const qsizetype removed = (index - data) / 2;
  QByteArray damaged = movie;
  damaged.remove(data, removed);
  // The media data's box keeps its own size right, so the index after it is still found.
  qToBigEndian<quint32>(quint32(index - data + 8 - removed), damaged.data() + data - 8);
  return damaged;
}

// The media data overwritten with zeroes.
QByteArray wiped(const QByteArray &movie) {
  const qsizetype data = movie.lastIndexOf("mdat") + 4;
  return movie.left(data) + QByteArray(movie.size() - data, '\0');
}

class UndecodableMovieTest : public ImportTest,
                             public ::testing::WithParamInterface<UndecodableCase> {
protected:
  QString undecodable() {
    const UndecodableCase &c = GetParam();
    const QString whole = dir.filePath("whole.mp4");
    testmovies::makeMovie(whole, 320, 240, 1.0, 10,
                          c.indexFirst ? QStringList{"-movflags", "+faststart"} : QStringList{});
    const QByteArray bytes = readFile(whole);
    EXPECT_FALSE(bytes.isEmpty());
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    writeFile(path, c.damage(bytes));
    // Opening alone does not show the damage: the refusal must come from decoding.
    const std::unique_ptr<platform::MovieDecoder> movie = platform::MovieDecoder::open(path);
    EXPECT_TRUE(movie && movie->movieWidth() == 320) << c.name;
    return path;
  }
};

TEST_P(UndecodableMovieTest, IsRefusedAtImportAsNoMovie) {
  setBackground(800, 600);
  const QString path = undecodable();
  dialogs.answerOpen(path);
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("The file \"%1\" can't be opened as a movie.")
                            .arg(QString::fromLatin1(GetParam().name))});
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), path);
  EXPECT_TRUE(inspector().FieldMovieName->text().isEmpty());
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
  EXPECT_EQ(inspector().FieldmovieHeight->text(), "x");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Damage, UndecodableMovieTest,
    ::testing::Values(
        UndecodableCase{"tables-cut.mp4", false, tablesCut},
        UndecodableCase{"no-media-data.mp4", true, noMediaData},
        UndecodableCase{"first-half-missing.mp4", false, firstHalfMissing},
        UndecodableCase{"wiped.mp4", true, wiped}),
    [](const auto &info) {
      const std::string name = info.param.name;
      std::string id;
      for (const char c : name.substr(0, name.find('.')))
        if (c != '-')
          id += c;
      return id;
    });
// clang-format on

// The name is taken as the system gives it; the bytes that are no UTF-8 show as U+FFFD.
TEST_F(MovieImport, NameThatIsNotUtf8IsImported) {
  setController(false);
  setBackground(800, 600);
  const platform::FolderItem file =
      copyNamed(movie(QStringLiteral("source.mov"), 320, 240), "\xE9t\xE9.mov");
  dialogs.answerOpen(file);
  app()._ImportMovie_Action();
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
  EXPECT_EQ(composer().MovieSource, file);
  EXPECT_EQ(inspector().FieldMovieName->text(), QStringLiteral("\uFFFDt\uFFFD.mov"));
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
  EXPECT_EQ(inspector().FieldmovieHeight->text(), "240");
}

TEST_F(MovieImport, GetImageFromMovieModeOpensThePickerWithoutSizeTest) {
  setImageFromMovie(true);
  setBackground(320, 240);
  const QString path = movie(QStringLiteral("large.mov"), 640, 480);
  dialogs.answerOpen(path);
  app()._ImportMovie_Action();
  settle();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), path);
  EXPECT_TRUE(windowQT().isVisible());
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
  windowQT().close();
}

} // namespace
