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
std::optional<platform::FolderItem> acceptedFile(const QMimeData *data, const QString &types) {
  if (!data || !data->hasUrls() || types.isEmpty())
    return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty())
    return std::nullopt;
  const platform::FolderItem file = platform::FolderItem::fromUrl(urls.first());
  if (file.isNull() || !platform::FileTypeRegistry::matches(file.Name(), types))
    return std::nullopt;
  return file;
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
  const auto file = acceptedFile(event->mimeData(), acceptedTypes_);
  if (!file) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  platform::runHandler([&] { Event_DropObject(*file); });
}

void DalvoCanvas::Event_Open() {
  AcceptFileDrop(FileTypes::kImageTypes);
  AcceptFileDrop(FileTypes::kMovieTypes);
  // The standard background is opaque: the canvas's picture is a copy of it, made (by the
  // picture) only if the canvas ever draws on it.
  if (const std::optional<platform::Picture> standard = backgroundMain())
    pic = *standard;
  update();
  MainWin &window = mainWin();
  setScrollMaximum(window.ScrollBarVert, pic.Height() - height());
  setScrollMaximum(window.ScrollBarHor, pic.Width() - width());
}
