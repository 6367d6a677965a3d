#pragma once

#include "platform/menus.h"

// The application's one menu bar: File, Edit and Help, and the About item, which the
// platform shows in the application menu.
class Menu : public platform::MenuBar {
public:
  Menu();

  void Untitled1();
  void Untitled2();
  void Untitled3();

private:
  void add(const QString &titleName, platform::MenuItem *item, const QString &caption,
           const QString &shortcut, bool autoEnable);
};

// The one instance, made at the first call.
Menu &menu();
// Releases the instance (program finalisation).
void releaseMenu();

// Lookups by name in the application's menu bar.
platform::AppleMenuItem *aboutbox();
platform::MenuItem *ExportMenuItem();
platform::MenuItem *FileImportImage();
