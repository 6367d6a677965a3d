#pragma once

#include "platform/base/colorhexa.h"
#include "platform/base/folderitem.h"

#include <QColor>
#include <QCursor>
#include <QString>

#include <functional>
#include <optional>

// The application object: its three events, the menu commands, the one application-wide
// setting and the colour-to-text conversion the page writers use.
//
// Where it is defined. The shell includes no other room, so the handlers that reach into a room's
// windows are defined in that room and handed to the shell before the start-up: the slots below
// are filled by the room's registration function, which main() calls (composer/appevents.h,
// about/appcommands.h):
//   shell/app.cpp               the registry (app()), Event_Close, versions, cursor, bundle
//   composer/appevents.cpp      Event_Open (preferences, then the inspector's version label),
//                               Event_EnableMenuItems, _Export_Action, openDefaultWindow
//                               (shell/startup.h) and registerComposerHandlers
//   composer/imageimport.cpp    _FileImportImage_Action
//   composer/movieimport.cpp    _ImportMovie_Action
//   about/appcommands.cpp       _aboutbox_Action, _updates_Action, registerAboutHandlers
// The colour text and the bundle rule themselves live in the platform's base
// (platform/base/colorhexa.h, platform/base/bundle.h), where the export finds them without the
// windows.
class App {
public:
  App();

  // The mode labelled "Get Image from Movie".
  bool MyImgfromMovie = false;

  // The rooms' handlers, kept for the whole run whatever application object is current.
  static inline std::function<void()> Event_Open;
  static inline std::function<void()> Event_EnableMenuItems;
  static inline std::function<bool()> _aboutbox_Action;
  static inline std::function<bool()> _FileImportImage_Action;
  static inline std::function<bool()> _ImportMovie_Action;
  static inline std::function<bool()> _Export_Action;
  static inline std::function<bool()> _updates_Action;

  void Event_Close();

  // Six hexadecimal digits RRGGBB of the low 24 bits, without "#".
  static QString colorashexa(quint32 c) { return platform::colorHexa(c); }
  static QString colorashexa(const QColor &c) { return platform::colorHexa(c); }

  // The preferences' version stamp: the three numbers' decimal texts run together.
  static QString versionDigits(int major, int minor, int bug);

  int MajorVersion() const;
  int MinorVersion() const;
  int BugVersion() const;
  QString LongVersion() const;
  QString ShortVersion() const;

  // The application-wide cursor; none lets each window and control show its own.
  void setMouseCursor(std::optional<QCursor> cursor);

  // An installed layout (the executable in <prefix>/bin beside <prefix>/share/kelvory)
  // counts as a bundle; its resources folder is <prefix>/share/kelvory.
  bool IsBundleMBS() const;
  platform::FolderItem BundleResourceFolderMBS() const;

private:
  std::optional<QCursor> mouseCursor_;
};

// The registered application object.
App &app();
void setApp(App *instance);
