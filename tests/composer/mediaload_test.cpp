// The application starts without FFmpeg and Qt Multimedia and loads them, with the media module,
// when the first movie is opened. This test is built beside the application and its module and
// links neither, so it finds the module the way the application does.
#include "import_fixtures.h"

#include "platform/mediasupport.h"
#include "shell/app.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The shared libraries mapped into this process, by path.
QStringList mappedLibraries() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
  QSet<QString> paths;
  const QRegularExpression library(QStringLiteral("(/\\S+\\.so[.0-9]*)$"));
  for (const QByteArray &line : maps.readAll().split('\n')) {
    const QRegularExpressionMatch match = library.match(QString::fromUtf8(line));
    if (match.hasMatch())
      paths.insert(match.captured(1));
  }
  return paths.values();
}

// The libraries a movie needs, and the module that brings them.
const QStringList kMovieLibraries = {
    QStringLiteral("libavcodec.so"), QStringLiteral("libavformat.so"),
    QStringLiteral("libQt6Multimedia.so"), QStringLiteral("libQt6MultimediaWidgets.so"),
    QStringLiteral("libkelvorymedia.so")};

// The paths of those among `libraries`, one per line.
QStringList movieLibrariesIn(const QStringList &libraries) {
  QStringList found;
  for (const QString &path : libraries)
    for (const QString &name : kMovieLibraries)
      if (QFileInfo(path).fileName().startsWith(name))
        found << path;
  return found;
}

std::string lines(const QStringList &paths) { return paths.join('\n').toStdString(); }

using MediaLoading = ImportTest;

TEST_F(MediaLoading, FirstMovieLoadsTheModuleFromBesideTheExecutable) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&composer()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&inspector()));
  settle();
  EXPECT_EQ(lines(movieLibrariesIn(mappedLibraries())), "");

  // A plain picture needs none of it.
  setBackground(800, 600);
  dialogs.answerOpen(image(QStringLiteral("picture.png"), 640, 480));
  app()._FileImportImage_Action();
  ASSERT_EQ(inspector().FieldImageName->text(), "picture.png");
  EXPECT_EQ(lines(movieLibrariesIn(mappedLibraries())), "");

  setController(false);
  dialogs.answerOpen(movie(QStringLiteral("first.mov"), 320, 240));
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList());
  EXPECT_EQ(inspector().FieldMovieName->text(), "first.mov");
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
  EXPECT_EQ(inspector().FieldmovieHeight->text(), "240");
  const QStringList loaded = movieLibrariesIn(mappedLibraries());
  EXPECT_TRUE(loaded.contains(QCoreApplication::applicationDirPath() + "/libkelvorymedia.so"))
      << lines(loaded);
  EXPECT_EQ(loaded.size(), kMovieLibraries.size()) << lines(loaded);
}

// What the dynamic loader maps before the application's first line runs.
TEST(MediaLoadingApplication, TheExecutableNeedsNoMovieLibraryToStart) {
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {QStringLiteral(KELVORY_EXECUTABLE)});
  ASSERT_TRUE(ldd.waitForFinished());
  ASSERT_EQ(ldd.exitCode(), 0);
  const QString needed = QString::fromLocal8Bit(ldd.readAllStandardOutput());
  ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so"))) << needed.toStdString();
  for (const QString &name : kMovieLibraries)
    EXPECT_FALSE(needed.contains(name)) << name.toStdString();
}

} // namespace
