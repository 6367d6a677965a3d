/*
 * Builds the single Menu lazily and answers lookups by item name in whatever menu bar the platform
 * currently shows. The constructor fills the File, Edit and Help menus in that order. add attaches
 * each item either to the bar itself (empty title) or to the child named by the title, so a menu's
 * title item must be added before its items. releaseMenu detaches the bar from the platform before
 * destroying it.
 */
#include "shell/menu.h"

#include <memory>

namespace {

std::unique_ptr<Menu> &instance() {
  static std::unique_ptr<Menu> menu;
  return menu;
}

// Searches the platform's current bar rather than the Menu instance, so a lookup gives null when
// no bar is installed and never creates the menu.
platform::MenuItem *findInAppBar(const QString &name) {
  platform::MenuBar *bar = platform::applicationMenuBar();
  return bar ? bar->findItem(name) : nullptr;
}

} // namespace

Menu::Menu() {
  Untitled1();
  Untitled2();
  Untitled3();
}

void Menu::add(const QString &titleName, platform::MenuItem *item, const QString &caption,
               const QString &shortcut, bool autoEnable) {
  item->AutoEnable = autoEnable;
  item->setText(caption);
  item->setKeyboardShortcut(shortcut);
  // The child is found by the title item's name, not its caption, so "UntitledMenu2" and not
  // "File" selects the File menu.
  if (titleName.isEmpty())
    Append(item);
  else
    Child(titleName)->Append(item);
}

void Menu::Untitled1() {
  using platform::MenuItem;
  // Each title item is appended to the bar first so that Child finds it for the items that follow.
  add({}, new MenuItem(QStringLiteral("UntitledMenu2")), QStringLiteral("File"), {}, false);
  const QString file = QStringLiteral("UntitledMenu2");
  add(file, new MenuItem(QStringLiteral("FileImportImage")), QStringLiteral("Import Image \u2026"),
      {}, true);
  add(file, new MenuItem(QStringLiteral("ImportMovie")), QStringLiteral("Import Movie \u2026"), {},
      true);
  add(file, new MenuItem(QStringLiteral("UntitledMenu4")), QStringLiteral("-"), {}, true);
  add(file, new MenuItem(QStringLiteral("Export")), QStringLiteral("Export \u2026"),
      QStringLiteral("Cmd+E"), false);
  add(file, new MenuItem(QStringLiteral("UntitledMenu3")), QStringLiteral("-"), {}, true);
}

void Menu::Untitled2() {
  using platform::MenuItem;
  add({}, new MenuItem(QStringLiteral("UntitledMenu0")), QStringLiteral("Edit"), {}, false);
  const QString edit = QStringLiteral("UntitledMenu0");
  add(edit, new MenuItem(QStringLiteral("EditUndo")), QStringLiteral("Undo"),
      QStringLiteral("Cmd+Z"), false);
  add(edit, new MenuItem(QStringLiteral("UntitledMenu1")), QStringLiteral("-"), {}, false);
  add(edit, new MenuItem(QStringLiteral("EditCut")), QStringLiteral("Cut"), QStringLiteral("Cmd+X"),
      false);
  add(edit, new MenuItem(QStringLiteral("EditCopy")), QStringLiteral("Copy"),
      QStringLiteral("Cmd+C"), false);
  add(edit, new MenuItem(QStringLiteral("EditPaste")), QStringLiteral("Paste"),
      QStringLiteral("Cmd+V"), false);
  add(edit, new MenuItem(QStringLiteral("EditClear")), QStringLiteral("Clear"), {}, false);
}

void Menu::Untitled3() {
  using platform::MenuItem;
  add({}, new MenuItem(QStringLiteral("HrlpMenu")), QStringLiteral("Help"), {}, true);
  const QString help = QStringLiteral("HrlpMenu");
  add(help, new MenuItem(QStringLiteral("updates")), QStringLiteral("Check for updates..."), {},
      true);
  // The About item is an AppleMenuItem, the type aboutbox() casts back to; that cast gives null if
  // another kind of item carries the name.
  add(help, new platform::AppleMenuItem(QStringLiteral("aboutbox")),
      QStringLiteral("About Kelvory ..."), QStringLiteral("Cmd+i"), false);
}

Menu &menu() {
  // The menu is made at the first call and kept until releaseMenu; a call after releaseMenu makes
  // a fresh one.
  if (!instance())
    instance() = std::make_unique<Menu>();
  return *instance();
}

void releaseMenu() {
  // The platform's bar is cleared only while it is this instance, so a different bar installed
  // meanwhile stays. This comes before reset so the platform never holds a freed bar.
  if (platform::applicationMenuBar() == instance().get())
    platform::setApplicationMenuBar(nullptr);
  instance().reset();
}

platform::AppleMenuItem *aboutbox() {
  return dynamic_cast<platform::AppleMenuItem *>(findInAppBar(QStringLiteral("aboutbox")));
}

platform::MenuItem *ExportMenuItem() { return findInAppBar(QStringLiteral("Export")); }

platform::MenuItem *FileImportImage() { return findInAppBar(QStringLiteral("FileImportImage")); }
