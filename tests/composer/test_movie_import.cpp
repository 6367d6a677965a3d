/*
 * Tests the File menu's movie import through the ImportTest fixture: the scripted dialogs answer
 * the open panel, the app's import action runs, and each test checks the composer's MovieSource,
 * the inspector's movie fields and the messages shown. A parameterized table drives the size rule
 * against the background, while single tests cover a cancelled panel, a refused second movie, a
 * sound-only movie, files that are no movie, and the picture-from-movie mode that skips the size
 * check.
 */
#include "import_fixtures.h"

#include "media_fixtures.h"

#include "composer/windowqt.h"
#include "shell/app.h"

#include <QFile>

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
  // Being static, the movie is made at the first run and reused by every row of the table.
  static const QString path = media_fixtures::makeMovie(shared.filePath("qvga.mov"), 320, 240);
  setController(c.controller);
  setBackground(c.background.width(), c.background.height());
  dialogs.answerOpen(path);
  app()._ImportMovie_Action();
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), path);
  expectQvgaOutcome(c);
}

// With the controller on, the 320 x 240 movie counts as 320 x 256, so a 321 x 257 background fits,
// while 321 x 256 fails on height and 320 x 257 on width, since equal is not smaller; without the
// controller 321 x 241 is the smallest that fits.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MovieStrictSizeTest,
    ::testing::Values(MovieSizeCase{"controllerFits", true, {321, 257}, true},
                      MovieSizeCase{"controllerTooLow", true, {321, 256}, false},
                      MovieSizeCase{"controllerTooNarrow", true, {320, 257}, false},
                      MovieSizeCase{"plainFits", false, {321, 241}, true},
                      MovieSizeCase{"plainTooLow", false, {321, 240}, false},
                      MovieSizeCase{"plainExactWidth", false, {320, 241}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A cancelled open panel returns false, shows no message and leaves MovieSource null; the filter
// list is checked on the way.
TEST_F(MovieImport, CancelChangesNothing) {
  dialogs.answerOpen(std::nullopt);
  EXPECT_FALSE(app()._ImportMovie_Action());
  EXPECT_EQ(dialogs.openFilters, QStringList{"video/quicktime;video/mp4;video/x-m4v"});
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(composer().MovieSource.isNull());
}

// The refused movie still becomes MovieSource, yet the inspector keeps the name and size of the
// accepted first movie.
TEST_F(MovieImport, SecondRefusedMovieKeepsTheFirstMoviesFacts) {
  setController(false);
  setBackground(800, 600);
  dialogs.answerOpen(movie(QStringLiteral("first.mp4"), 320, 240));
  app()._ImportMovie_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty());

  // 800 pixels wide is not strictly narrower than the 800 x 600 background, so this movie is
  // refused.
  const QString big = movie(QStringLiteral("big.m4v"), 800, 480);
  dialogs.answerOpen(big);
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList{kMovieRefused});
  EXPECT_EQ(composer().MovieSource.AbsolutePath(), big);
  EXPECT_EQ(inspector().FieldMovieName->text(), "first.mp4");
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
  EXPECT_EQ(inspector().FieldmovieHeight->text(), "240");
}

// A movie with only sound is refused with the same message as a too large one, and MovieSource
// still takes its name.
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
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (QByteArray(name) == "truncated.mp4") {
      QFile whole(movie(QStringLiteral("whole.mp4"), 320, 240));
      ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
      file.write(whole.read(whole.size() / 2)); // its index is at the end
    } else {
      file.write("words, not a movie\n");
    }
    file.close();
    // Cleared on each pass so the check sees only the message for this file.
    dialogs.messages.clear();
    dialogs.answerOpen(path);
    app()._ImportMovie_Action();
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("The file \"%1\" can't be opened as a movie.").arg(name)});
    EXPECT_EQ(composer().MovieSource.AbsolutePath(), path);
    // A file that fails to open leaves the width field at "x".
    EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
  }
}

// In picture-from-movie mode a 640 x 480 movie over a 320 x 240 background raises no message: the
// picker opens and the size field stays at "x".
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
