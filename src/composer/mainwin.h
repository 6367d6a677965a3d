#pragma once

#include "export/core/exportinputs.h"
#include "platform/base/folderitem.h"
#include "platform/canvas.h"
#include "platform/window.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DalvoCanvas;
class QScrollBar;

namespace exporter {
struct PendingPoster;
} // namespace exporter

namespace platform {
class MenuItem;
class AppleMenuItem;
} // namespace platform

// A two-dimensional integer array with upper bounds, indexed from 0 to each bound.
class IntArray2D {
public:
  IntArray2D(int upper1, int upper2) { Redim(upper1, upper2); }
  // Gives the array new upper bounds; every element reads 0 afterwards.
  void Redim(int upper1, int upper2);
  int &operator()(int i, int j);
  int operator()(int i, int j) const;

private:
  int upper1_ = -1;
  int upper2_ = -1;
  std::vector<int> cells_;
};

// What an empty message (QuelmMessage) and an empty font name (WhichFont) stand for. A reader
// that meets the empty value stores the default back into the document before using it, so once
// read neither is empty again until a writer empties it.
inline void storeDefaultMessage(QString &message) {
  if (message.isEmpty())
    message = QStringLiteral("Click me to play");
}
inline void storeDefaultFont(QString &font) {
  if (font.isEmpty())
    font = QStringLiteral("verdana");
}

// The composer window, which is the document: the background picture with the movie frame
// on it, and the state that the inspector, the imports and the export share.
//
// Where it is defined: the export methods are MainWin's, but each room holds its own.
//   composer/mainwin.cpp        construction and controls, window events, menu items, mainWin()
//   composer/placement.cpp      frame placement, scrolling, window fitting, event filters, paint
//   composer/overlay.cpp        AfficheMovie
//   composer/imageimport.cpp    AfficheImage
//   export/run/exportrun.cpp    Export (the run, step by step), readExportInputs, CheckName;
//                               the command that starts it reaches this room by registration
//   export/run/slicer.cpp       ExportImages, ExportImagesCSS
//   export/run/pagewriter.cpp   BuildHTML, BuildHTMLCSS, ExportHTML, BuildEmbed, BuildExportxml
//   export/run/postermovie.cpp  ExportMovie, WiredCopyQTtrack
//   export/run/templatecopy.cpp CopyExternalJS, CopyFileorFolder
//
// Where it is made: at the first call of mainWin(). At start-up that is while the inspector
// opens: its swatch's Open handler WindowInfo::Rectangle1_Open (composer/inspectoroptions.cpp)
// writes the composer's background colour. The inspector itself is made by the last step of
// App::Event_Open (composer/appevents.cpp), which _MakeDefaultView runs.
class MainWin : public platform::Window {
public:
  MainWin();
  ~MainWin() override;

  // Document state.
  int oldx = 0;
  int oldy = 0;
  IntArray2D MyImgPos{2, 4};
  platform::FolderItem fpath;
  int jLeft = 0;
  int jTop = 0;
  bool resetwindow = false;
  platform::FolderItem MovieSource;
  QColor BackgroundColor = Qt::black;
  QColor TextColor = Qt::black;
  platform::FolderItem ImageSource;
  QString QuelmMessage;
  platform::FolderItem Spritefolder;
  QString WhichFont;
  int WhichFontNumber = 0;
  QString QuelmMovieName;
  QString ImageMovieName;
  // What the export run read from the document and the inspector when it started; held only for
  // the length of the run.
  exporter::ExportInputs RunInputs;

  // Controls.
  DalvoCanvas *CanvasImg = nullptr;
  platform::Canvas *CanvasMovie = nullptr;
  QScrollBar *ScrollBarVert = nullptr;
  QScrollBar *ScrollBarHor = nullptr;

  // Frame placement, scrolling and window fitting.
  bool CanvasMovie_KeyDown(QKeyEvent *key);
  void CanvasMovie_MouseEnter();
  void CanvasMovie_MouseUp(int x, int y);
  bool CanvasMovie_MouseDown(int x, int y);
  void CanvasMovie_MouseDrag(int x, int y);
  void CanvasMovie_Paint(platform::Graphics &g);
  void CanvasMovie_Open();
  void ScrollBarVert_Open() {}
  void ScrollBarVert_ValueChanged();
  void ScrollBarHor_Open() {}
  void ScrollBarHor_ValueChanged();
  void CanvasImg_Close();
  // Puts the frame back on the picture where a placement made in window coordinates has left
  // it off (a scrolled composer, a new picture, a frame larger than the visible canvas).
  void keepFrameOnPicture();
  // Puts the frame's corner at that point of the picture, whatever part of it is scrolled into
  // view.
  void placeFrameOnPicture(QPoint onPicture);
  // Writes the frame's position on the picture into the inspector's Posx and Posy.
  void publishFramePosition();

  // Menu items of the window's menu bar, by name. The File > Export item is
  // ExportMenuItem(), since Export() is the export run.
  platform::MenuItem *HrlpMenu() const;
  platform::AppleMenuItem *aboutbox() const;
  platform::MenuItem *updates() const;
  platform::MenuItem *UntitledMenu0() const;
  platform::MenuItem *EditClear() const;
  platform::MenuItem *EditPaste() const;
  platform::MenuItem *EditCopy() const;
  platform::MenuItem *EditCut() const;
  platform::MenuItem *UntitledMenu1() const;
  platform::MenuItem *EditUndo() const;
  platform::MenuItem *UntitledMenu2() const;
  platform::MenuItem *UntitledMenu3() const;
  platform::MenuItem *ExportMenuItem() const;
  platform::MenuItem *UntitledMenu4() const;
  platform::MenuItem *ImportMovie() const;
  platform::MenuItem *FileImportImage() const;
  platform::MenuItem *UntitledMenu5() const;
  void AddMenuHandlers() {}

  // The overlay of the movie frame; the argument carries no meaning.
  void AfficheMovie(const QString &unused = QString());
  // Shows a newly imported background picture.
  void AfficheImage(const platform::FolderItem &f);

  // The export.
  void Export();
  // Export() as the File > Export command and the inspector's Export button start it. The run is
  // defined in the layer above (export/run/exportrun.cpp), which this room neither includes nor
  // links: it hands its command over through its registration (export/run/exportrun.h), which
  // main() calls before the start-up. Until then the commands do nothing.
  static inline std::function<void(MainWin &)> exportCommand;
  // Reads the composition and the inspector's options into RunInputs, as the run does first.
  void readExportInputs();
  // Makes the poster movie and keeps it in memory for WiredCopyQTtrack, which writes it: the
  // poster reaches its file once, with its sprite track.
  void ExportMovie();
  void ExportImages();
  void BuildHTML();
  void ExportHTML(const QString &html);
  void CopyFileorFolder(const platform::FolderItem &source,
                        const platform::FolderItem &destination);
  QString CheckName(const QString &name);
  void BuildHTMLCSS();
  void ExportImagesCSS();
  // Adds the sprite track to the poster ExportMovie left in memory (else to the poster file) and
  // writes the poster, also when no track can be added.
  void WiredCopyQTtrack(const QString &templateName);
  QString BuildEmbed(int cell);
  void CopyExternalJS();
  void BuildExportxml();

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void Event_Open() override;
  void Event_Close() override;
  void Event_Paint(platform::Graphics &g) override;
  void Event_Resized() override;

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
  platform::MenuItem *item(const QString &name) const;
  // Fits the window and the canvas to the picture when resetwindow asks for it, at any paint.
  void fitWindowWhenAsked();

  // The movie cell's picture as the run's slicer encoded it, for ExportMovie to make the poster
  // from, whether or not its file could be written (export/run/slicer.cpp); empty when the run
  // made none.
  std::optional<QByteArray> movieCellJpeg_;
  // The poster made by ExportMovie and not written yet (export/run/postermovie.cpp).
  std::shared_ptr<exporter::PendingPoster> pendingPoster_;
};

// The one composer window.
MainWin &mainWin();

// Starts the export run on the one composer through the command the run handed over.
void startExport();

// Sets the scroll range of a background of the composer; a maximum below 0 (a picture smaller
// than the canvas) counts as 0.
void setScrollMaximum(QScrollBar *bar, int maximum);
