#pragma once

#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/base/textnumber.h"
#include "platform/menus.h"
#include "support/testpictures.h"
#include "support/testsupport.h"

#include <QColor>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

// Puts the composer into the states the placement, overlay and option tests start from,
// through the document state that the imports write.
namespace composerfixture {

// A background of one colour, as an import leaves it, also of a size no import accepts: the
// composer fits itself to it at its next paint, which the canvas's own repaint brings.
inline void setBackground(int width, int height, const QColor &colour = QColor(40, 120, 200)) {
  MainWin &composer = mainWin();
  composer.CanvasImg->pic = platform::Picture(width, height, 32);
  composer.CanvasImg->pic.image().fill(colour);
  composer.CanvasImg->update();
  composer.resetwindow = true;
}

// A picture file of one colour, chosen in the open dialog of File > Import Image.
inline void importBackground(ScriptedDialogs &dialogs, const QString &folder, QSize size,
                             const QColor &colour = QColor(40, 120, 200)) {
  const QImage picture = testpictures::flat(size, colour);
  const QString path =
      folder + QStringLiteral("/background-%1x%2.png").arg(size.width()).arg(size.height());
  ASSERT_TRUE(picture.save(path));
  dialogs.answerOpen(path);
  mainWin().FileImportImage()->trigger();
  ASSERT_EQ(mainWin().CanvasImg->pic.image().size(), size)
      << dialogs.messages.join('\n').toStdString();
}

// Gives the composer's window the size it has when made, content 494 x 355.
inline void restoreDesignSize() {
  MainWin &composer = mainWin();
  composer.resize(494 + composer.width() - composer.contentWidth(),
                  355 + composer.height() - composer.contentHeight());
  settle();
}

// A movie recorded as loaded with the given display size; the file itself is never opened
// by the composer's drawing, only its presence counts.
inline void setMovie(int width, int height) {
  mainWin().MovieSource = platform::FolderItem::fromPath(QStringLiteral(KELVORY_TEST_DATA));
  windowInfo().FieldmovieWidth->setText(QString::number(width));
  windowInfo().FieldmovieHeight->setText(QString::number(height));
}

// The frame's corner in window coordinates and its position on the picture as the labels show it.
inline QPoint frameCorner() {
  const MainWin &composer = mainWin();
  return composer.CanvasMovie->pos() + composer.CanvasImg->pos();
}

inline QPoint labelPosition() {
  return {platform::Val(windowInfo().Posx->text()), platform::Val(windowInfo().Posy->text())};
}

// The veil of level 200 in white over a background channel.
inline int veiled(int channel) { return qRound(channel + (255 - channel) * 55 / 255.0); }

} // namespace composerfixture
