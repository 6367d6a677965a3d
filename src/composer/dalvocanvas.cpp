#include "composer/dalvocanvas.h"

#include "composer/mainwin.h"
#include "platform/application.h"
#include "platform/filetypes.h"
#include "shell/appresources.h"
#include "shell/filetypes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

namespace {

// The first dropped local file, when it is of an accepted type.
std::optional<QString> acceptedFile(const QMimeData *data, const QString &types) {
  if (!data || !data->hasUrls() || types.isEmpty())
    return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile())
    return std::nullopt;
  const QString path = urls.first().toLocalFile();
  if (!platform::FileTypeRegistry::matches(path, types))
    return std::nullopt;
  return path;
}

} // namespace

DalvoCanvas::DalvoCanvas(QWidget *parent) : platform::Canvas(parent) {
  Paint = [this](platform::Graphics &g) { Event_Paint(g); };
}

void DalvoCanvas::AcceptFileDrop(const QString &types) {
  acceptedTypes_ = acceptedTypes_.isEmpty() ? types : acceptedTypes_ + u';' + types;
  setAcceptDrops(true);
}

void DalvoCanvas::dragEnterEvent(QDragEnterEvent *event) {
  if (acceptedFile(event->mimeData(), acceptedTypes_))
    event->acceptProposedAction();
  else
    event->ignore();
}

void DalvoCanvas::dropEvent(QDropEvent *event) {
  const auto path = acceptedFile(event->mimeData(), acceptedTypes_);
  if (!path) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  platform::runHandler([&] { Event_DropObject(platform::FolderItem::fromPath(*path)); });
}

void DalvoCanvas::Event_Open() {
  AcceptFileDrop(FileTypes::kImageTypes);
  AcceptFileDrop(FileTypes::kMovieTypes);
  const std::optional<platform::Picture> standard = backgroundMain();
  if (standard) {
    pic = platform::Picture(standard->Width(), standard->Height(), 32);
    platform::Graphics g = pic.graphics();
    g.DrawPicture(*standard, 0, 0);
  }
  update();
  MainWin &window = mainWin();
  window.ScrollBarVert->setMaximum(pic.Height() - height());
  window.ScrollBarHor->setMaximum(pic.Width() - width());
}
