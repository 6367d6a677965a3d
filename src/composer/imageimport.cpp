#include "composer/appevents.h"
#include "composer/backgroundlimits.h"
#include "composer/dalvocanvas.h"
#include "composer/importrefusal.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/dialogs.h"
#include "platform/picturefile.h"
#include "shell/filetypes.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>

namespace {

void releaseLoaded(void *loaded) { delete static_cast<QImage *>(loaded); }

// Puts a picture with transparency over white in place, as drawing it into a new white picture
// would: premultiplied, a pixel of alpha a over white is its colour plus 255 - a in every
// channel, and an opaque pixel keeps its colour.
void composeOverWhite(QImage &picture) {
  picture = std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < picture.height(); ++y) {
    auto *pixels = reinterpret_cast<QRgb *>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = pixels[x];
      const int white = 255 - qAlpha(pixel);
      pixels[x] = qRgb(qRed(pixel) + white, qGreen(pixel) + white, qBlue(pixel) + white);
    }
  }
  picture.reinterpretAsFormat(QImage::Format_RGB32);
}

// The loaded pixels as the composer's 32-bit background, without copying them: a picture as big
// as a photograph costs more to copy than to decode. Only the pixels are taken: the file's
// resolution, texts and colour profile are not the document's, and the export would write them
// into its JPEG files.
QImage backgroundOf(QImage loaded) {
  auto *held = new QImage(std::move(loaded));
  // The colour a file stores under a transparent pixel is not what the picture shows.
  if (held->hasAlphaChannel())
    composeOverWhite(*held);
  else if (held->format() != QImage::Format_RGB32)
    *held = held->convertToFormat(QImage::Format_RGB32);
  uchar *pixels = held->bits();
  return QImage(pixels, held->width(), held->height(), held->bytesPerLine(), QImage::Format_RGB32,
                releaseLoaded, held);
}

} // namespace

bool _FileImportImage_Action() {
  WindowInfo &inspector = windowInfo();
  if (inspector.CheckBoxImgFromMovie->isChecked()) {
    platform::MsgBox(QStringLiteral("Disable 'Get image from movie' to be able to import image"));
    return false;
  }
  const std::optional<platform::FolderItem> chosen =
      platform::dialogs().openFile(FileTypes::kImageTypes);
  if (!chosen)
    return false;
  const platform::FolderItem &file = *chosen;
  if (refuseFolder(file, ImportKind::Image))
    return false;
  MainWin &composer = mainWin();
  // Recorded before the size tests: a refused picture stays named as the image.
  composer.ImageSource = file;
  inspector.FieldImageName->setText(file.Name());
  composer.AfficheImage(file);
  return false;
}

void MainWin::AfficheImage(const platform::FolderItem &f) {
  platform::PictureFile read = platform::readPictureFile(f.path());
  WindowInfo &inspector = windowInfo();
  // In this mode the background comes from a movie frame only; a dropped image is ignored.
  if (inspector.CheckBoxImgFromMovie->isChecked())
    return;
  if (!read.ok()) {
    platform::MsgBox(
        QStringLiteral("The image \"%1\" can't be used: %2.").arg(f.Name(), read.error));
    return;
  }
  const int width = read.picture.width();
  const int height = read.picture.height();
  const int frameWidth = CanvasMovie->width();
  const int frameHeight = CanvasMovie->height();
  if (width < frameWidth || height < frameHeight) {
    platform::MsgBox(
        QStringLiteral("Choose a bigger image ! minimum size required for this movie : ") +
        QString::number(frameWidth) + QStringLiteral(" x ") + QString::number(frameHeight));
    return;
  }
  if (width < kMinimumBackgroundWidth || height < kMinimumBackgroundHeight) {
    platform::MsgBox(QStringLiteral("Choose a bigger image ! minimum size required : 320 x 240"));
    return;
  }

  CanvasImg->pic = platform::Picture::fromImage(backgroundOf(std::move(read.picture)));
  inspector.widthimage->setText(QString::number(CanvasImg->pic.Width()));
  inspector.heightimage->setText(QString::number(CanvasImg->pic.Height()));
  CanvasImg->update();

  // Centred on the picture also in a scrolled composer; the new scroll ranges may scroll back,
  // which moves the frame with the picture.
  placeFrameOnPicture({static_cast<int>((width - frameWidth) / 2.0),
                       static_cast<int>((height - frameHeight) / 2.0)});
  CanvasMovie->update();

  setScrollMaximum(ScrollBarHor, frameWidth < width ? width - CanvasImg->width() : 0);
  setScrollMaximum(ScrollBarVert,
                   frameHeight < height ? height - CanvasImg->height() : frameHeight);
  resetwindow = true;
}
