#pragma once

#include <QAction>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

// A menu item: a title (which carries a menu), a command or a separator ("-").
// Its name is its object name; handlers and lookups use names, never captions.
class MenuItem : public QAction {
public:
  MenuItem(const QString &name, QObject *parent = nullptr);

  QString Name() const { return objectName(); }
  QString Text() const { return caption_; }
  void setText(const QString &caption);
  QString KeyboardShortcut() const { return shortcut_; }
  // Classic shortcut texts ("Cmd+E"); Command is Control here.
  void setKeyboardShortcut(const QString &shortcut);
  bool AutoEnable = false;
  // An item of the application-menu kind is shown in the application's own menu.
  virtual bool isApplicationMenuItem() const { return false; }

  QMenu *submenu() const { return submenu_; }
  void Append(MenuItem *item);
  MenuItem *Child(const QString &name) const;
  const std::vector<MenuItem *> &items() const { return items_; }

private:
  QString caption_;
  QString shortcut_;
  QMenu *submenu_ = nullptr;
  std::vector<MenuItem *> items_;
};

class AppleMenuItem : public MenuItem {
public:
  using MenuItem::MenuItem;
  bool isApplicationMenuItem() const override { return true; }
};

// The menu bar: its titles, and the application menu (first, titled with the application's
// name) that holds the items of the application-menu kind. The same bar is shown in every
// window that asks for it.
class MenuBar : public QObject {
public:
  MenuBar();
  ~MenuBar() override;

  void Append(MenuItem *title);
  MenuItem *Child(const QString &name) const;
  // Finds an item by name anywhere in the bar, or nothing.
  MenuItem *findItem(const QString &name) const;
  const std::vector<MenuItem *> &titles() const { return titles_; }
  QMenu *applicationMenu() const { return applicationMenu_; }

  // A menu bar widget for a window, showing this bar's menus.
  QMenuBar *attachTo(QWidget *window);

private:
  void placeApplicationItems(MenuItem *item);

  QMenu *applicationMenu_;
  std::vector<MenuItem *> titles_;
};

// The application's menu bar, the one that the enabling rule and the handlers act on.
void setApplicationMenuBar(MenuBar *bar);
MenuBar *applicationMenuBar();

// Registers the handler that runs when the user chooses the item of that name.
void addMenuHandler(const QString &itemName, std::function<bool()> handler);
// The application's enabling handler, run after the AutoEnable pass.
void setEnableMenuItemsHandler(std::function<void()> handler);
// Brings every item's enabled state up to date: AutoEnable items on, the others off, then
// the application's enabling handler. Runs before a menu opens and before a shortcut fires,
// once the application has opened.
void updateMenuItems();
// Runs the application's Open event. The menus are not brought up to date before it has run:
// the enabling rule builds windows, and a key typed into a message box that the event shows
// (which Qt offers to the shortcuts first) would build them ahead of the steps that come first.
void raiseApplicationOpen(const std::function<void()> &handler);
// Forgets every menu handler, the enabling handler and that the Open event has run: the
// application's last steps, once its windows are gone (and the tests' between cases).
void clearMenuHandlers();

} // namespace platform
