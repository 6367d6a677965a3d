/*
 * Builds the composer window. The constructor first lays the window out, then creates the
 * background canvas, the movie frame canvas nested in it and two scroll bars, and routes each
 * control's events to MainWin handlers. The file also holds a bounds-checked two-dimensional int
 * array, the mainWin() accessor, startExport, which runs whatever export command was registered,
 * and accessors that find menu bar items by name on each call. Closing either the window or the
 * background canvas quits the application.
 */
#include "composer/mainwin.h"

#include "composer/dalvocanvas.h"
#include "platform/menus.h"
#include "shell/app.h"
#include "shell/menu.h"

#include <QScrollBar>

#include <stdexcept>

// The cell count is (upper1 + 1) * (upper2 + 1). For MyImgPos{2, 4} that is 3 * 5 = 15 cells. Each
// cell is reset to 0, and a bound of -1 gives an empty array.
void IntArray2D::Redim(int upper1, int upper2) {
  upper1_ = upper1;
  upper2_ = upper2;
  cells_.assign(static_cast<std::size_t>((upper1 + 1) * (upper2 + 1)), 0);
}

// Cells are stored row by row. With upper2_ = 4, (1, 2) is cell 1 * 5 + 2 = 7. Any index below 0
// or above its bound throws std::out_of_range instead of reading past the vector.
int &IntArray2D::operator()(int i, int j) {
  if (i < 0 || i > upper1_ || j < 0 || j > upper2_)
    throw std::out_of_range("Array index out of bounds");
  return cells_[static_cast<std::size_t>(i * (upper2_ + 1) + j)];
}

// The const_cast only reuses the checked lookup; the result is returned by value, so no cell is
// written.
int IntArray2D::operator()(int i, int j) const { return const_cast<IntArray2D &>(*this)(i, j); }

MainWin &mainWin() { return platform::windowInstance<MainWin>(); }

void startExport() {
  // Calling an empty std::function would throw std::bad_function_call, and this test turns that
  // case into no action.
  if (MainWin::exportCommand)
    MainWin::exportCommand(mainWin());
}

// Layout comes first, so the menu bar and the 494 x 355 content exist before the controls are
// placed at fixed coordinates in content().
MainWin::MainWin() {
  setObjectName(QStringLiteral("MainWin"));
  Layout();
  CreateControls();
}

MainWin::~MainWin() = default;

void MainWin::Layout() {
  setMenuBar(menu());
  setWindowTitle(QStringLiteral("Kelvory"));
  // The controls below are placed for this size: the vertical bar at x 478 and 16 wide ends at
  // 494, and the horizontal bar at y 339 and 16 high ends at 355.
  setContentSize(494, 355);
  setContentMinimumSize(320, 240);
  setContentMaximumSize(32000, 32000);
  setBackgroundColor(QColor(237, 237, 237));
  // Beside the inspector, which opens at the screen's left.
  move(380, 40);
}

void MainWin::CreateControls() { _CreateControls0(); }

void MainWin::_CreateControls0() {
  CanvasImg = new DalvoCanvas(content());
  CanvasImg->setObjectName(QStringLiteral("CanvasImg"));
  CanvasImg->setGeometry(0, 0, 480, 340);
  CanvasImg->setFocusPolicy(Qt::NoFocus);
  CanvasImg->setAutoFillBackground(true);
  onControlOpen([this] { CanvasImg->Event_Open(); });
  onControlClose([this] { CanvasImg_Close(); });

  // A child of the background canvas, so that it moves when the canvas scrolls.
  CanvasMovie = new platform::Canvas(CanvasImg);
  CanvasMovie->setObjectName(QStringLiteral("CanvasMovie"));
  CanvasMovie->setGeometry(120, 74, 239, 196);
  // Strong focus lets the frame take keyboard focus, so CanvasMovie_KeyDown receives the keys. The
  // macOS focus ring is turned off so that it is not drawn around the frame.
  CanvasMovie->setFocusPolicy(Qt::StrongFocus);
  CanvasMovie->setAttribute(Qt::WA_MacShowFocusRect, false);
  CanvasMovie->KeyDown = [this](QKeyEvent *key) { return CanvasMovie_KeyDown(key); };
  CanvasMovie->MouseEnter = [this] { CanvasMovie_MouseEnter(); };
  CanvasMovie->MouseUp = [this](int x, int y) { CanvasMovie_MouseUp(x, y); };
  CanvasMovie->MouseDown = [this](int x, int y) { return CanvasMovie_MouseDown(x, y); };
  CanvasMovie->MouseDrag = [this](int x, int y) { CanvasMovie_MouseDrag(x, y); };
  CanvasMovie->Paint = [this](platform::Graphics &g) { CanvasMovie_Paint(g); };
  // The window's eventFilter also sees the frame's events, before the frame handles them itself.
  CanvasMovie->installEventFilter(this);
  onControlOpen([this] { CanvasMovie_Open(); });

  const auto makeScrollBar = [this](Qt::Orientation orientation, const QString &name) {
    auto *bar = new QScrollBar(orientation, content());
    bar->setObjectName(name);
    // Each bar starts at 0 of 0..100, moves 1 per arrow step and 20 per page step. Tracking makes
    // valueChanged fire while the thumb is dragged, not only when it is released.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(true);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
  };
  ScrollBarVert = makeScrollBar(Qt::Vertical, QStringLiteral("ScrollBarVert"));
  ScrollBarVert->setGeometry(478, 0, 16, 339);
  // Anchored to the top, right and bottom, the bar stays at the right edge and grows or shrinks
  // with the window's height.
  anchor(ScrollBarVert, Top | Right | Bottom);
  connect(ScrollBarVert, &QScrollBar::valueChanged, this, [this] { ScrollBarVert_ValueChanged(); });
  onControlOpen([this] { ScrollBarVert_Open(); });

  ScrollBarHor = makeScrollBar(Qt::Horizontal, QStringLiteral("ScrollBarHor"));
  ScrollBarHor->setGeometry(0, 339, 479, 16);
  anchor(ScrollBarHor, Left | Right | Bottom);
  connect(ScrollBarHor, &QScrollBar::valueChanged, this, [this] { ScrollBarHor_ValueChanged(); });
  onControlOpen([this] { ScrollBarHor_Open(); });
}

void MainWin::Event_Open() { WhichFontNumber = -1; }

void MainWin::Event_Close() { platform::Quit(); }

void MainWin::CanvasImg_Close() { platform::Quit(); }

void MainWin::CanvasMovie_Open() {
  // The window imposes no cursor of its own; the movie frame sets its cursors itself.
  unsetCursor();
}

platform::MenuItem *MainWin::item(const QString &name) const { return menu().findItem(name); }

platform::MenuItem *MainWin::HrlpMenu() const { return item(QStringLiteral("HrlpMenu")); }
platform::AppleMenuItem *MainWin::aboutbox() const {
  // dynamic_cast yields nullptr when the item found is not an AppleMenuItem, or when no pointer
  // came back.
  return dynamic_cast<platform::AppleMenuItem *>(item(QStringLiteral("aboutbox")));
}
platform::MenuItem *MainWin::updates() const { return item(QStringLiteral("updates")); }
platform::MenuItem *MainWin::UntitledMenu0() const { return item(QStringLiteral("UntitledMenu0")); }
platform::MenuItem *MainWin::EditClear() const { return item(QStringLiteral("EditClear")); }
platform::MenuItem *MainWin::EditPaste() const { return item(QStringLiteral("EditPaste")); }
platform::MenuItem *MainWin::EditCopy() const { return item(QStringLiteral("EditCopy")); }
platform::MenuItem *MainWin::EditCut() const { return item(QStringLiteral("EditCut")); }
platform::MenuItem *MainWin::UntitledMenu1() const { return item(QStringLiteral("UntitledMenu1")); }
platform::MenuItem *MainWin::EditUndo() const { return item(QStringLiteral("EditUndo")); }
platform::MenuItem *MainWin::UntitledMenu2() const { return item(QStringLiteral("UntitledMenu2")); }
platform::MenuItem *MainWin::UntitledMenu3() const { return item(QStringLiteral("UntitledMenu3")); }
platform::MenuItem *MainWin::ExportMenuItem() const { return item(QStringLiteral("Export")); }
platform::MenuItem *MainWin::UntitledMenu4() const { return item(QStringLiteral("UntitledMenu4")); }
platform::MenuItem *MainWin::ImportMovie() const { return item(QStringLiteral("ImportMovie")); }
platform::MenuItem *MainWin::FileImportImage() const {
  return item(QStringLiteral("FileImportImage"));
}
platform::MenuItem *MainWin::UntitledMenu5() const { return item(QStringLiteral("UntitledMenu5")); }
