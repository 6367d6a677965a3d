/*
 * Builds named menu items and a menu bar on top of QAction and QMenu, and runs each item's command
 * through a handler registered under its name. updateMenuItems resets every non-title item to its
 * AutoEnable value and then runs the enabling handler. It runs before any menu opens, on each
 * ShortcutOverride, and again before a triggered item's handler is looked up. It does nothing
 * until a bar has been set with setApplicationMenuBar and raiseApplicationOpen has run. Items of
 * the application-menu kind are kept out of their own submenu and gathered into the bar's
 * application menu when attachTo builds a window's QMenuBar.
 */
#include "platform/menus.h"

#include "platform/application.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace platform {
namespace {

MenuBar *appMenuBar = nullptr;
// Set only by raiseApplicationOpen, after its handler has run, and cleared by clearMenuHandlers;
// while false, updateMenuItems returns at once.
bool applicationOpened = false;

std::map<QString, std::function<bool()>> &menuHandlers() {
  static std::map<QString, std::function<bool()>> handlers;
  return handlers;
}

std::function<void()> &enableMenuItemsHandler() {
  static std::function<void()> handler;
  return handler;
}

// A shortcut is matched only after Qt has offered the key to the focus object as a
// ShortcutOverride; bringing the items up to date there means a shortcut never runs a
// command whose item the enabling rule would disable.
class ShortcutWatcher final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::ShortcutOverride)
      updateMenuItems();
    // Returning false lets the event go on to its target: the watcher only refreshes the items
    // first.
    return false;
  }
};

void installShortcutWatcher() {
  static bool installed = false;
  if (installed || !qApp)
    return;
  qApp->installEventFilter(new ShortcutWatcher(qApp));
  installed = true;
}

void updateItem(MenuItem *item) {
  // Titles stay enabled whatever their AutoEnable says, so that a menu always opens.
  if (!item->isSeparator() && !item->submenu())
    item->setEnabled(item->AutoEnable);
  for (MenuItem *child : item->items())
    updateItem(child);
}

void dispatch(MenuItem *item) {
  // The state may be stale (a shortcut typed while no menu was open): decide afresh.
  updateMenuItems();
  if (!item->isEnabled())
    return;
  // Looked up by the item's name, so every item sharing that name runs the same handler.
  const auto found = menuHandlers().find(item->Name());
  if (found != menuHandlers().end())
    runHandler([&] { found->second(); });
}

} // namespace

MenuItem::MenuItem(const QString &name, QObject *parent) : QAction(parent) {
  setObjectName(name);
  setShortcutContext(Qt::ApplicationShortcut);
  QObject::connect(this, &QAction::triggered, this, [this] { dispatch(this); });
}

void MenuItem::setText(const QString &caption) {
  caption_ = caption;
  // A caption of "-" turns the item into a separator and is never given to Qt as text.
  if (caption == QStringLiteral("-")) {
    setSeparator(true);
    return;
  }
  // A lone "&" would become a mnemonic marker; the captions are shown as written.
  QString shown = caption;
  // For example, "Save & Quit" is passed as "Save && Quit", which Qt shows as "Save & Quit" with
  // no mnemonic.
  shown.replace(u'&', QStringLiteral("&&"));
  QAction::setText(shown);
}

void MenuItem::setKeyboardShortcut(const QString &shortcut) {
  shortcut_ = shortcut;
  QString portable = shortcut;
  // For example, "Cmd+s" becomes "CTRL+S" before QKeySequence parses it.
  portable.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
  setShortcut(QKeySequence(portable.toUpper()));
}

void MenuItem::Append(MenuItem *item) {
  if (!submenu_) {
    // Made on the first Append with the caption the item has then. It has no QObject parent;
    // MenuBar's destructor deletes the submenus of its titles.
    submenu_ = new QMenu(caption_);
    submenu_->setObjectName(Name());
    setMenu(submenu_);
    QObject::connect(submenu_, &QMenu::aboutToShow, submenu_, [] { updateMenuItems(); });
  }
  items_.push_back(item);
  item->setParent(this);
  // Items of the application-menu kind go to the application menu when a window shows the bar.
  if (!item->isApplicationMenuItem())
    submenu_->addAction(item);
}

MenuItem *MenuItem::Child(const QString &name) const {
  for (MenuItem *item : items_) {
    if (item->Name() == name)
      return item;
  }
  return nullptr;
}

MenuBar::MenuBar() : applicationMenu_(new QMenu(QStringLiteral("Kelvory"))) {
  applicationMenu_->setObjectName(QStringLiteral("ApplicationMenu"));
  QObject::connect(applicationMenu_, &QMenu::aboutToShow, applicationMenu_,
                   [] { updateMenuItems(); });
  installShortcutWatcher();
}

MenuBar::~MenuBar() {
  if (appMenuBar == this)
    appMenuBar = nullptr;
  delete applicationMenu_;
  for (MenuItem *title : titles_)
    delete title->submenu();
}

void MenuBar::Append(MenuItem *title) {
  title->setParent(this);
  titles_.push_back(title);
}

MenuItem *MenuBar::Child(const QString &name) const {
  for (MenuItem *title : titles_) {
    if (title->Name() == name)
      return title;
  }
  return nullptr;
}

MenuItem *MenuBar::findItem(const QString &name) const {
  std::function<MenuItem *(MenuItem *)> search = [&](MenuItem *item) -> MenuItem * {
    if (item->Name() == name)
      return item;
    for (MenuItem *child : item->items()) {
      if (MenuItem *found = search(child))
        return found;
    }
    return nullptr;
  };
  for (MenuItem *title : titles_) {
    if (MenuItem *found = search(title))
      return found;
  }
  return nullptr;
}

void MenuBar::placeApplicationItems(MenuItem *item) {
  // The contains test keeps an item from being added twice when attachTo runs for more than one
  // window.
  if (item->isApplicationMenuItem() && !applicationMenu_->actions().contains(item))
    applicationMenu_->addAction(item);
  for (MenuItem *child : item->items())
    placeApplicationItems(child);
}

QMenuBar *MenuBar::attachTo(QWidget *window) {
  auto *bar = new QMenuBar(window);
  // The bar is drawn inside the window rather than handed to a native menu bar.
  bar->setNativeMenuBar(false);
  bar->setObjectName(QStringLiteral("MenuBar"));
  for (MenuItem *title : titles_)
    placeApplicationItems(title);
  // Every window's bar gets the same application menu and the same title submenus; only the
  // QMenuBar is new each time.
  bar->addMenu(applicationMenu_);
  for (MenuItem *title : titles_) {
    if (title->submenu())
      bar->addMenu(title->submenu());
  }
  return bar;
}

void setApplicationMenuBar(MenuBar *bar) { appMenuBar = bar; }

MenuBar *applicationMenuBar() { return appMenuBar; }

void addMenuHandler(const QString &itemName, std::function<bool()> handler) {
  // A second handler for the same name replaces the first.
  menuHandlers()[itemName] = std::move(handler);
}

void setEnableMenuItemsHandler(std::function<void()> handler) {
  enableMenuItemsHandler() = std::move(handler);
}

void updateMenuItems() {
  if (!appMenuBar || !applicationOpened)
    return;
  for (MenuItem *title : appMenuBar->titles())
    updateItem(title);
  if (enableMenuItemsHandler())
    runHandler(enableMenuItemsHandler());
}

void raiseApplicationOpen(const std::function<void()> &handler) {
  runHandler(handler);
  applicationOpened = true;
}

void clearMenuHandlers() {
  menuHandlers().clear();
  enableMenuItemsHandler() = nullptr;
  applicationOpened = false;
}

} // namespace platform
