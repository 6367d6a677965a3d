// Frame placement, scrolling and window fitting of the composer.
// Placeholder definitions: the composer's placement work fills these in.
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"

bool MainWin::CanvasMovie_KeyDown(QKeyEvent *) { return false; }
void MainWin::CanvasMovie_MouseEnter() {}
void MainWin::CanvasMovie_MouseUp(int, int) {}
bool MainWin::CanvasMovie_MouseDown(int, int) { return false; }
void MainWin::CanvasMovie_MouseDrag(int, int) {}
void MainWin::CanvasMovie_Paint(platform::Graphics &) {}
void MainWin::ScrollBarVert_ValueChanged() {}
void MainWin::ScrollBarHor_ValueChanged() {}
void MainWin::Event_Paint(platform::Graphics &) {}
void MainWin::Event_Resized() {}

void DalvoCanvas::Event_Paint(platform::Graphics &g) { g.DrawPicture(pic, 0, 0); }
void DalvoCanvas::Scrollmeto(int, int) {}
