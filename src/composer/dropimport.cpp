#include "composer/dalvocanvas.h"
#include "composer/importrefusal.h"
#include "composer/mainwin.h"
#include "composer/movieimport.h"
#include "composer/windowinfo.h"
#include "platform/dialogs.h"
#include "platform/media/controllerbar.h"

#include <QCheckBox>
#include <QLabel>

namespace {

// A name's ending decides the road: these three are movies, any other is an image.
bool isMovieEnding(const QString &ending) {
  // Cameras write ".MOV" and ".MP4"; the accepted file types match in any letter case, so
  // the road does too.
  for (const char *movie : {".mp4", ".mov", ".m4v"}) {
    if (ending.compare(QLatin1String(movie), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

} // namespace

// The last four bytes of the name when it holds a "." anywhere; counted in bytes of the
// UTF-8 text, so an ending of accented letters may come out cut.
QString DalvoCanvas::ReturnExtension(const QString &name) {
  const QByteArray bytes = name.toUtf8();
  if (!bytes.contains('.'))
    return QString();
  return QString::fromUtf8(bytes.right(4));
}

void DalvoCanvas::Event_DropObject(const platform::FolderItem &obj) {
  const QString ending = ReturnExtension(obj.Name());
  if (ending.isEmpty()) {
    platform::MsgBox(
        QStringLiteral("Your file has no extension, Kelvory only accept files with extension."));
    return;
  }
  WindowInfo &inspector = windowInfo();
  const int allowance =
      inspector.CheckBoxController->isChecked() ? platform::kControllerBarHeight : 0;
  if (isMovieEnding(ending)) {
    importMovieFile(obj, allowance, MovieSizeTest::Inclusive);
    return;
  }
  if (refuseFolder(obj, ImportKind::Image))
    return;
  MainWin &composer = mainWin();
  composer.ImageSource = obj;
  inspector.FieldImageName->setText(obj.Name());
  composer.AfficheImage(obj);
}
