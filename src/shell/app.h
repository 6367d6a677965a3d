#pragma once

#include "platform/folderitem.h"

#include <QColor>
#include <QCursor>
#include <QString>

#include <optional>

// The application object: its three events, the menu commands, the one application-wide
// setting and the colour-to-text conversion the page writers use.
class App {
public:
  App();

  // The mode labelled "Get Image from Movie".
  bool MyImgfromMovie = false;

  void Event_Open();
  void Event_Close();
  void Event_EnableMenuItems();

  bool _aboutbox_Action();
  bool _FileImportImage_Action();
  bool _ImportMovie_Action();
  bool _Export_Action();
  bool _updates_Action();

  // Six hexadecimal digits RRGGBB of the low 24 bits, without "#".
  static QString colorashexa(quint32 c);
  static QString colorashexa(const QColor &c) { return colorashexa(static_cast<quint32>(c.rgb())); }

  // The preferences' version stamp: the three numbers' decimal texts run together.
  static QString VersionDigits(int major, int minor, int bug);

  int MajorVersion() const;
  int MinorVersion() const;
  int BugVersion() const;
  QString LongVersion() const;
  QString ShortVersion() const;

  // The application-wide cursor; none lets each window and control show its own.
  void setMouseCursor(std::optional<QCursor> cursor);
  const std::optional<QCursor> &MouseCursor() const { return mouseCursor_; }

  // An installed layout (the executable in <prefix>/bin beside <prefix>/share/kelvory)
  // counts as a bundle; its resources folder is <prefix>/share/kelvory.
  bool IsBundleMBS() const;
  platform::FolderItem BundleResourceFolderMBS() const;
  // The same rule for an executable in the given folder, for whoever must find the resources of
  // a layout other than the running one.
  static bool IsBundleAt(const QString &executableFolder);
  static platform::FolderItem BundleResourceFolderAt(const QString &executableFolder);

private:
  std::optional<QCursor> mouseCursor_;
};

// The registered application object.
App &app();
bool hasApp();
void setApp(App *instance);
