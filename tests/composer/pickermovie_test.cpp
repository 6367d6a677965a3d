#include "composer/importfixtures.h"

#include "support/testmovies.h"

#include "composer/windowqt.h"
#include "platform/media/movieplayer.h"
#include "shell/app.h"

#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <string>

// The frame picker shows the composer's movie at every moment, and "Get Picture" takes the
// frame on the screen when it is pressed, playing or not.
namespace {

class PickerMovie : public ImportTest {
protected:
  PickerMovie() {
    setImageFromMovie(true);
    setController(false);
  }

  // Numbered movies of two sizes, so that the picture tells which movie it comes from.
  static QString first() { return numbered("first.mp4", QSize(320, 240)); }
  static QString second() { return numbered("second.mp4", QSize(160, 120)); }

  static QString numbered(const char *name, QSize size) {
    static QTemporaryDir shared;
    const QString path = shared.filePath(QString::fromLatin1(name));
    if (!QFile::exists(path))
      testmovies::makeNumberedMovie(path, QStringLiteral("30"), 90, size);
    return path;
  }

  static QWidget *picture(WindowQT &picker) {
    return picker.MoviePlayer1->findChild<QWidget *>(QStringLiteral("moviePicture"));
  }

  // What the user sees in the player.
  static QImage seen(WindowQT &picker) { return picture(picker)->grab().toImage(); }

  static void click(WindowQT &picker, const char *control) {
    QTest::mouseClick(picker.MoviePlayer1->findChild<QToolButton *>(control), Qt::LeftButton);
  }

  static void getPicture(WindowQT &picker) {
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("BevelButton1")),
                      Qt::LeftButton);
  }

  static void playUntilFrame(WindowQT &picker, int frame) {
    click(picker, "playButton");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return testmovies::frameNumberOf(seen(picker)) >= frame; }, 20000))
        << "playing never reached frame " << frame;
  }
};

enum class Arrival { Import, Drop };

struct FollowCase {
  const char *name;
  Arrival arrival;
  bool playing;
};

void PrintTo(const FollowCase &c, std::ostream *os) { *os << c.name; }

class PickerFollowsTheMovie : public PickerMovie,
                              public ::testing::WithParamInterface<FollowCase> {};

// A second movie imported or dropped while the picker shows the first replaces it, from its
// first frame, before anything can be taken.
TEST_P(PickerFollowsTheMovie, ANewMovieReplacesTheOneShown) {
  const FollowCase &c = GetParam();
  dialogs.answerOpen(first());
  app()._ImportMovie_Action();
  WindowQT &picker = windowQT();
  ASSERT_TRUE(picker.isVisible());
  for (int i = 0; i < 5; ++i)
    click(picker, "stepForwardButton");
  ASSERT_EQ(testmovies::frameNumberOf(seen(picker)), 5);
  if (c.playing)
    ASSERT_NO_FATAL_FAILURE(playUntilFrame(picker, 8));

  if (c.arrival == Arrival::Import) {
    dialogs.answerOpen(second());
    app()._ImportMovie_Action();
  } else {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second())});
    ASSERT_TRUE(dropOnComposer(data));
  }

  ASSERT_EQ(&windowQT(), &picker) << "the open picker takes the new movie";
  EXPECT_FALSE(picker.MoviePlayer1->isPlaying());
  EXPECT_EQ(picker.MoviePlayer1->size(), QSize(160, 136));
  const QImage shown = seen(picker);
  EXPECT_EQ(shown.size(), QSize(160, 120));
  EXPECT_EQ(testmovies::frameNumberOf(shown), 0);
  EXPECT_EQ(picker.MoviePlayer1->position(), 0.0);

  getPicture(picker);
  EXPECT_EQ(composer().CanvasImg->pic.image().size(), QSize(160, 136));
  EXPECT_EQ(testmovies::frameNumberOf(composer().CanvasImg->pic.image().copy(0, 0, 160, 120)), 0);
  EXPECT_EQ(inspector().FieldMovieName->text(), "second.mp4");
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "160");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arrivals, PickerFollowsTheMovie,
    ::testing::Values(
        FollowCase{"ImportedWhilePaused", Arrival::Import, false},
        FollowCase{"ImportedWhilePlaying", Arrival::Import, true},
        FollowCase{"DroppedWhilePaused", Arrival::Drop, false},
        FollowCase{"DroppedWhilePlaying", Arrival::Drop, true}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// Outside the "Get image from movie" mode a movie the size test refuses still becomes the
// composer's movie; the open picker follows it too.
TEST_F(PickerMovie, ARefusedMovieStillReplacesTheOneShown) {
  setImageFromMovie(false);
  setBackground(100, 100);
  composer().MovieSource = platform::FolderItem::fromPath(first());
  WindowQT &picker = windowQT();
  picker.Show();
  ASSERT_EQ(seen(picker).size(), QSize(320, 240));
  dialogs.answerOpen(second());
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList{kMovieRefused});
  EXPECT_EQ(seen(picker).size(), QSize(160, 120));
  picker.close();
}

// "Get Picture" while the movie plays takes the frame on the screen when it is pressed, not one
// the player went on to.
TEST_F(PickerMovie, GetPictureWhilePlayingTakesTheFrameOnTheScreen) {
  dialogs.answerOpen(first());
  app()._ImportMovie_Action();
  WindowQT &picker = windowQT();
  int lastShown = -1;
  QObject::connect(picker.MoviePlayer1, &platform::MoviePlayer::frameShown, &picker,
                   [&] { lastShown = testmovies::frameNumberOf(seen(picker)); });
  ASSERT_NO_FATAL_FAILURE(playUntilFrame(picker, 12));
  ASSERT_TRUE(picker.MoviePlayer1->isPlaying());
  getPicture(picker);
  const int taken =
      testmovies::frameNumberOf(composer().CanvasImg->pic.image().copy(0, 0, 320, 240));
  EXPECT_GE(taken, 12);
  EXPECT_EQ(taken, lastShown);
}

} // namespace
