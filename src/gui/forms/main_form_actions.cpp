/*
 * Builds the main window's actions and menus in one pass. MakeAction and MakeMenu give each item
 * the object name the language files look it up by and an English caption, plus, where one is
 * given, the same hint as tooltip and status tip. MakeMainFormActions then arranges the items into
 * the File, View, Tools and Help menus, the tray popup and the system popup, and fills the
 * window's menu bar with the first four. Each action and menu made by the two helpers is a child
 * of the window, so the returned struct only holds pointers to objects the window deletes.
 */
#include "gui/forms/main_form_actions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace tunevale {

namespace {

// An empty hint leaves both tips unset; acGetMoreLanguage, the task commands and the View items
// are made that way.
QAction* MakeAction(QObject* owner, const char* name, const QString& caption,
                    const QString& hint = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  if (!hint.isEmpty()) {
    action->setToolTip(hint);
    action->setStatusTip(hint);
  }
  return action;
}

QMenu* MakeMenu(QWidget* owner, const char* name, const QString& caption) {
  auto* menu = new QMenu(caption, owner);
  menu->setObjectName(name);
  return menu;
}

}  // namespace

MainFormActions MakeMainFormActions(QMainWindow& window) {
  QWidget* w = &window;
  // Value-initialised, so a pointer not assigned below would be null rather than garbage.
  MainFormActions a{};
  // acAlwaysOnTop, in the system popup, and AlwaysOnTop1, in the View menu, are two separate
  // checkable actions; nothing here links their check marks.
  a.acAlwaysOnTop = MakeAction(w, "acAlwaysOnTop", "&Always On Top", "Always On Top");
  a.acAlwaysOnTop->setCheckable(true);
  a.acAbout = MakeAction(w, "acAbout", "&About...", "About Tunevale");
  a.acHelp = MakeAction(w, "acHelp", "&Help Center...", "Help");
  a.acHome = MakeAction(w, "acHome", "Home &Page...", "Home Page");
  a.acUpdate = MakeAction(w, "acUpdate", "&Update...", "Update...");
  a.acOption = MakeAction(w, "acOption", "&Options...", "Options");
  a.acExit = MakeAction(w, "acExit", "&Exit", "Exit");
  a.acGetMoreLanguage = MakeAction(w, "acGetMoreLanguage", "&More Languages...");
  a.actClearFinishedTask = MakeAction(w, "actClearFinishedTask", "Clear &Completed");
  a.actClearAll = MakeAction(w, "actClearAll", "R&emove All");
  a.AlwaysOnTop1 = MakeAction(w, "AlwaysOnTop1", "&Always On Top", "Always On Top");
  a.AlwaysOnTop1->setCheckable(true);
  a.DownloadList1 = MakeAction(w, "DownloadList1", "&Download List");
  a.DownloadList1->setCheckable(true);
  a.HotSongs1 = MakeAction(w, "HotSongs1", "&Hot Songs");
  a.Categories1 = MakeAction(w, "Categories1", "&Categories");
  a.miDefaultSkin = MakeAction(w, "miDefaultSkin", "&Default");
  a.Open1 = MakeAction(w, "Open1", "Open...");

  a.miEffects = MakeMenu(w, "miEffects", "&File");
  a.miEffects->addSeparator();
  a.miEffects->addAction(a.acExit);

  a.miChangeSkin = MakeMenu(w, "miChangeSkin", "Change &Skin");
  // The submenu's own action carries the name and tooltip, so the language files reach the submenu
  // through it.
  a.acSkin = a.miChangeSkin->menuAction();
  a.acSkin->setObjectName("acSkin");
  a.acSkin->setToolTip("Change Skin");
  a.miChangeSkin->addAction(a.miDefaultSkin);

  a.miChangeLanguage = MakeMenu(w, "miChangeLanguage", "Change &Language");
  a.acLanguage = a.miChangeLanguage->menuAction();
  a.acLanguage->setObjectName("acLanguage");
  a.acLanguage->setToolTip("Change Language");
  a.miChangeLanguage->addSeparator();
  a.miChangeLanguage->addAction(a.acGetMoreLanguage);
  // Built but not offered: the language comes from the settings at start.
  a.acLanguage->setVisible(false);

  a.miView = MakeMenu(w, "miView", "&View");
  a.miView->addAction(a.AlwaysOnTop1);
  a.miView->addSeparator();
  a.miView->addAction(a.DownloadList1);
  a.miView->addSeparator();
  a.miView->addAction(a.HotSongs1);
  a.miView->addAction(a.Categories1);
  a.miView->addSeparator();
  a.miView->addMenu(a.miChangeSkin);
  a.miView->addMenu(a.miChangeLanguage);

  a.miTools = MakeMenu(w, "miTools", "&Tools");
  a.miTools->addAction(a.actClearFinishedTask);
  a.miTools->addAction(a.actClearAll);
  a.miTools->addSeparator();
  a.miTools->addAction(a.acOption);

  a.miHelp = MakeMenu(w, "miHelp", "&Help");
  a.miHelp->addAction(a.acHelp);
  a.miHelp->addAction(a.acHome);
  a.miHelp->addAction(a.acUpdate);
  a.miHelp->addSeparator();
  a.miHelp->addAction(a.acAbout);

  // The two popups get no caption and are not added to the menu bar below.
  a.pmTrayIcon = MakeMenu(w, "pmTrayIcon", {});
  a.pmTrayIcon->addAction(a.Open1);
  // acHome, acAbout and acExit sit in several menus at once; each is one QAction, so one handler
  // and one caption serve every place it appears.
  a.pmTrayIcon->addAction(a.acHome);
  a.pmTrayIcon->addSeparator();
  a.pmTrayIcon->addAction(a.acAbout);
  a.pmTrayIcon->addAction(a.acExit);

  a.pmSystem = MakeMenu(w, "pmSystem", {});
  a.pmSystem->addAction(a.acAlwaysOnTop);
  a.pmSystem->addSeparator();
  a.pmSystem->addAction(a.acHome);
  a.pmSystem->addAction(a.acAbout);
  a.pmSystem->addSeparator();
  a.pmSystem->addAction(a.acExit);

  QMenuBar* bar = window.menuBar();
  bar->setObjectName("mmbMainMenu");
  // Only these four go on the bar; the skin and language submenus reach it through View.
  for (QMenu* menu : {a.miEffects, a.miView, a.miTools, a.miHelp}) bar->addMenu(menu);
  return a;
}

}  // namespace tunevale
