// The application starts without FFmpeg and Qt Multimedia and loads them, with the media module,
// when the first movie is opened. This test is built beside the application and its module and
// links neither, so it finds the module the way the application does.
#include "composer/importfixtures.h"

#include "platform/mediasupport.h"
#include "shell/app.h"
#include "support/loadedlibraries.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// The libraries a movie needs, and the module that brings them.
const QStringList kMovieLibraries = {
    // clang-format off
    QStringLiteral("libavcodec.so"),
    QStringLiteral("libavformat.so"),
    QStringLiteral("libQt6Multimedia.so"),
    QStringLiteral("libswresample.so"),
    QStringLiteral("libkelvorymedia.so"),
    // clang-format on
};

QStringList movieLibrariesIn(const QStringList &libraries) {
  return loadedlibraries::named(libraries, kMovieLibraries);
}

using loadedlibraries::lines;
using loadedlibraries::mapped;

using MediaLoading = ImportTest;

TEST_F(MediaLoading, FirstMovieLoadsTheModuleFromBesideTheExecutable) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&composer()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&inspector()));
  settle();
  EXPECT_EQ(lines(movieLibrariesIn(mapped())), "");

  // A plain picture needs none of it.
  setBackground(800, 600);
  dialogs.answerOpen(image(QStringLiteral("picture.png"), 640, 480));
  app()._FileImportImage_Action();
  ASSERT_EQ(inspector().FieldImageName->text(), "picture.png");
  EXPECT_EQ(lines(movieLibrariesIn(mapped())), "");

  setController(false);
  dialogs.answerOpen(movie(QStringLiteral("first.mov"), 320, 240));
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList());
  EXPECT_EQ(inspector().FieldMovieName->text(), "first.mov");
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
  EXPECT_EQ(inspector().FieldmovieHeight->text(), "240");
  const QStringList loaded = movieLibrariesIn(mapped());
  EXPECT_TRUE(loaded.contains(QCoreApplication::applicationDirPath() + "/libkelvorymedia.so"))
      << lines(loaded);
  EXPECT_EQ(loaded.size(), kMovieLibraries.size()) << lines(loaded);
}

// What the dynamic loader maps before the application's first line runs.
TEST(MediaLoadingApplication, TheExecutableNeedsNoMovieLibraryToStart) {
  const QString needed = loadedlibraries::neededBy(QStringLiteral(KELVORY_EXECUTABLE));
  ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so"))) << needed.toStdString();
  for (const QString &name : kMovieLibraries)
    EXPECT_FALSE(needed.contains(name)) << name.toStdString();
}

} // namespace
