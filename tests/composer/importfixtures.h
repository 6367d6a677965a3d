#pragma once

#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "support/testqtfiles.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The refusal of a movie that does not fit the background, by menu or by drop.
inline const QString kMovieRefused = QStringLiteral(
    "Your movie has no video track or has greater dimensions than the background image.");

// One row of a size table: the 320 x 240 test movie "qvga.mov" against a background, with or
// without the controller bar, and whether the import takes it.
struct MovieSizeCase {
  const char *name;
  bool controller;
  QSize background;
  bool accepted;
};

inline void PrintTo(const MovieSizeCase &c, std::ostream *os) { *os << c.name; }

// The running application with a scripted user, and the real files the import tests need.
class ImportTest : public ::testing::Test {
protected:
  ImportTest();

  ScriptedDialogs dialogs;
  RunningApp running;
  QTemporaryDir dir;

  static MainWin &composer() { return mainWin(); }
  static WindowInfo &inspector() { return windowInfo(); }

  // A picture file of that size in the test's folder (the format follows the name's ending): the
  // checkered gradient, so a wrong copy or a scaled one shows.
  QString image(const QString &name, int width, int height);
  // A movie of that size made with ffmpeg (the test pattern, 1 second).
  QString movie(const QString &name, int width, int height);
  // A movie with sound only.
  QString soundOnly(const QString &name);
  // A copy of a file in the test's folder under a name given as bytes, which need not be
  // UTF-8: "\xE9t\xE9.mov" is how "été.mov" is named on a disk written in Latin-1.
  platform::FolderItem copyNamed(const QString &source, const char *nameBytes);
  // Chooses the file in the open dialog of File > Import Image, through the menu item.
  void importImage(const QString &path);
  // Drags the data onto the composer's canvas and drops it there, as the desktop does; returns
  // whether the canvas took the drag.
  static bool dropOnComposer(QMimeData &data);

  // Gives the document a background picture of that size, as an earlier import would.
  static void setBackground(int width, int height);
  // Gives the movie frame a size, as the overlay does for a shown movie.
  static void setFrame(int width, int height);
  static void setController(bool on) { inspector().CheckBoxController->setChecked(on); }
  static void setImageFromMovie(bool on) { inspector().CheckBoxImgFromMovie->setChecked(on); }

  // What the inspector and the messages show once "qvga.mov" was taken or refused.
  void expectQvgaOutcome(const MovieSizeCase &c);
};
