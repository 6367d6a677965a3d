#pragma once

#include "platform/canvas.h"
#include "platform/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The inspector: the facts of the movie and the image, the frame's position, every export
// option and the Export button. Its controls are the settings model: other windows read and
// write them by name.
//
// Where it is defined:
//   composer/windowinfo.cpp          construction, the controls' layout, window events, swatch
//                                    colours, windowInfo()
//   composer/inspectoroptions.cpp    every control handler (the options and their preferences)
//
// Where it is made: it is the default window. _MakeDefaultView (shell/startup.cpp) raises
// App::Event_Open, whose last step writes the version label and so makes the inspector
// (composer/appevents.cpp), and then refers to it through openDefaultWindow(). Opening it makes
// the composer: Rectangle1_Open is the first to call mainWin().
class WindowInfo : public platform::Window {
public:
  WindowInfo();

  // Value controls.
  QCheckBox *CheckBoxImgFromMovie = nullptr;
  QComboBox *PopupMenuPageEncodage = nullptr;
  QComboBox *PopupMenuEmbedChoice = nullptr;
  QCheckBox *CheckBoxFrame = nullptr;
  QCheckBox *CheckBoxAddTEXT = nullptr;
  QCheckBox *CheckBoxfade = nullptr;
  QCheckBox *CheckBoxController = nullptr;
  QCheckBox *CheckBoxProtect = nullptr;
  QLabel *FieldMovieName = nullptr;
  QLabel *FieldmovieWidth = nullptr;
  QLabel *FieldmovieHeight = nullptr;
  QLabel *Posx = nullptr;
  QLabel *Posy = nullptr;
  QLabel *FieldImageName = nullptr;
  QLabel *widthimage = nullptr;
  QLabel *heightimage = nullptr;
  QLabel *version = nullptr;

  // Buttons.
  QPushButton *BevelButton1 = nullptr;
  QPushButton *BevelButtonEditMessage = nullptr;
  QPushButton *BevelButtonExport = nullptr;

  // Colour swatches.
  QFrame *Rectangle1 = nullptr;
  platform::Canvas *CanvasBackColor = nullptr;
  QFrame *Rectangle2 = nullptr;
  platform::Canvas *CanvasTextColor = nullptr;

  // Containers and fixed labels.
  platform::Canvas *Canvas1 = nullptr;
  QGroupBox *GroupBox1 = nullptr;
  QGroupBox *GroupBox2 = nullptr;
  QGroupBox *GroupBox3 = nullptr;
  QGroupBox *GroupBox4 = nullptr;
  QFrame *Rectangle3 = nullptr;
  QLabel *StaticText1 = nullptr;
  QLabel *StaticText2 = nullptr;
  QLabel *StaticText3 = nullptr;
  QLabel *StaticText4 = nullptr;
  QLabel *StaticText5 = nullptr;
  QLabel *StaticText6 = nullptr;
  QLabel *StaticText7 = nullptr;
  QLabel *StaticText8 = nullptr;
  QLabel *StaticText9 = nullptr;
  QLabel *StaticText10 = nullptr;
  QLabel *StaticText11 = nullptr;
  QLabel *stmovieWidth = nullptr;
  QLabel *sMovieHeight = nullptr;

  // Handlers of the controls.
  void BevelButton1_Action();
  void CheckBoxImgFromMovie_Close();
  void CheckBoxImgFromMovie_Open();
  void CheckBoxImgFromMovie_Action();
  void PopupMenuPageEncodage_Open();
  void PopupMenuPageEncodage_Close();
  void PopupMenuEmbedChoice_Open();
  void PopupMenuEmbedChoice_Close();
  void Rectangle1_Open();
  void Rectangle2_Open();
  bool CanvasBackColor_MouseDown(int x, int y);
  void CanvasBackColor_Paint(platform::Graphics &g);
  bool CanvasTextColor_MouseDown(int x, int y);
  void CanvasTextColor_Paint(platform::Graphics &g);
  void CheckBoxFrame_Action();
  void CheckBoxFrame_Open();
  void CheckBoxFrame_Close();
  void CheckBoxAddTEXT_Action();
  void CheckBoxAddTEXT_Open();
  void CheckBoxAddTEXT_Close();
  void BevelButtonEditMessage_Action();
  void BevelButtonEditMessage_Open();
  void CheckBoxfade_Open();
  void CheckBoxfade_Close();
  void CheckBoxProtect_Open();
  void CheckBoxProtect_Close();
  void CheckBoxController_Action();
  void CheckBoxController_Open();
  void CheckBoxController_Close();
  void BevelButtonExport_Action();
  void AddMenuHandlers() {}

  // Sets a rectangle swatch's fill colour.
  static void setFillColor(QFrame *rectangle, const QColor &colour);
  static QColor fillColor(const QFrame *rectangle);

protected:
  void Event_Close() override;
  void Event_Activate() override;

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
};

// The one inspector window.
WindowInfo &windowInfo();
