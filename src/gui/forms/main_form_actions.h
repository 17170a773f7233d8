#pragma once

class QAction;
class QMainWindow;
class QMenu;

namespace tunevale {

// The main window's action list and menus, named as the language files address them and
// captioned in English until a language is applied. Handlers are bound by their owners: the
// window binds its own; the download list binds actClearFinishedTask and actClearAll, the
// dialogs acAbout and acOption.
struct MainFormActions {
  QAction* acAlwaysOnTop;
  QAction* acSkin;      // the skin submenu's own action
  QAction* acLanguage;  // the language submenu's own action
  QAction* acAbout;
  QAction* acHelp;
  QAction* acHome;
  QAction* acUpdate;
  QAction* acOption;
  QAction* acExit;
  QAction* acGetMoreLanguage;
  QAction* actClearFinishedTask;
  QAction* actClearAll;
  // View menu items that are not bound to an action.
  QAction* AlwaysOnTop1;
  QAction* DownloadList1;
  QAction* HotSongs1;
  QAction* Categories1;
  QAction* miDefaultSkin;
  QAction* Open1;  // tray popup "Open..."

  QMenu* miEffects;  // "&File"
  QMenu* miView;
  QMenu* miChangeSkin;
  QMenu* miChangeLanguage;
  QMenu* miTools;
  QMenu* miHelp;
  QMenu* pmTrayIcon;
  QMenu* pmSystem;
};

// Makes the actions and menus as children of the window and fills its menu bar.
MainFormActions MakeMainFormActions(QMainWindow& window);

}  // namespace tunevale
