/*
 * Test helpers for the import tests: they write checkered pictures and movies into the fixture's
 * folder `dir`, copy files under raw byte names, drive a drag and drop onto the composer's canvas,
 * and size the background and the movie frame. Tests call them before or around the import they
 * check, then read `dialogs.messages` and the inspector.
 */
#include "composer/importfixtures.h"

#include "platform/menus.h"
#include "support/testmovies.h"
#include "support/testpictures.h"

#include <QApplication>
#include <QColor>
#include <QDropEvent>
#include <QFile>

#include <filesystem>

// Clearing here means each test's checks see only the messages its own steps produced.
ImportTest::ImportTest() { dialogs.messages.clear(); }

void ImportTest::expectQvgaOutcome(const MovieSizeCase &c) {
  if (c.accepted) {
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(inspector().FieldMovieName->text(), "qvga.mov");
    EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
    EXPECT_EQ(inspector().FieldmovieHeight->text(), c.controller ? "256" : "240");
  } else {
    // A refused movie leaves both size fields showing "x" instead of numbers.
    EXPECT_EQ(dialogs.messages, QStringList{kMovieRefused});
    EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
    EXPECT_EQ(inspector().FieldmovieHeight->text(), "x");
  }
}

QString ImportTest::image(const QString &name, int width, int height) {
  const QString path = dir.filePath(name);
  EXPECT_TRUE(testpictures::checkered(width, height).save(path)) << name.toStdString();
  return path;
}

QString ImportTest::movie(const QString &name, int width, int height) {
  return testmovies::makeMovie(dir.filePath(name), width, height);
}

QString ImportTest::soundOnly(const QString &name) {
  return testmovies::makeSoundOnly(dir.filePath(name));
}

platform::FolderItem ImportTest::copyNamed(const QString &source, const char *nameBytes) {
  const std::filesystem::path target =
      std::filesystem::path(QFile::encodeName(dir.path()).toStdString()) / nameBytes;
  std::error_code error;
  // The error_code overload does not throw; a failure is only reported, and the item is still
  // returned.
  std::filesystem::copy_file(QFile::encodeName(source).toStdString(), target, error);
  EXPECT_FALSE(error) << error.message();
  return platform::FolderItem(target);
}

void ImportTest::importImage(const QString &path) {
  dialogs.answerOpen(path);
  composer().FileImportImage()->trigger();
}

bool ImportTest::dropOnComposer(QMimeData &data) {
  DalvoCanvas *canvas = composer().CanvasImg;
  const QPoint at(10, 10);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &enter);
  // If the canvas refuses the drag, no drop is sent, as on a desktop.
  if (!enter.isAccepted())
    return false;
  QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &dropped);
  return dropped.isAccepted();
}

void ImportTest::setBackground(int width, int height) {
  composer().CanvasImg->pic = platform::Picture(width, height, 32);
}

void ImportTest::setFrame(int width, int height) { composer().CanvasMovie->resize(width, height); }
