/*
 * Fills the language submenu with one checkable item per language file and ticks the current
 * language each time the submenu is about to show. Choosing an item passes its language name to
 * the engine.
 */
#include "gui/i18n/language_menu.h"

#include <QAction>
#include <QMenu>

#include "app/engine_wnd.h"
#include "util/text.h"

namespace tunevale {

namespace {

// The language's file name, as the item's hint holds it.
const char kLanguageName[] = "languageName";

}  // namespace

LanguageMenu::LanguageMenu(QMenu& miChangeLanguage, TfrmEngineWnd& engine)
    : QObject(&miChangeLanguage), miChangeLanguage_(miChangeLanguage), engine_(engine) {
  connect(&miChangeLanguage_, &QMenu::aboutToShow, this, &LanguageMenu::acLanguageExecute);
}

void LanguageMenu::FillLanguageMenuItem() {
  std::vector<std::string> names;
  std::vector<std::string> captions;
  // With no language files, the whole submenu is hidden and no items are added.
  if (engine_.GetLanguageList(names, captions) == 0) {
    miChangeLanguage_.menuAction()->setVisible(false);
    return;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    auto* item = new QAction(QString::fromStdString(captions[i]), &miChangeLanguage_);
    item->setCheckable(true);
    item->setProperty(kLanguageName, QString::fromStdString(names[i]));
    item->setToolTip(QString::fromStdString(names[i]));
    const QList<QAction*> present = miChangeLanguage_.actions();
    // Each item goes before the menu's current first action, so the items end up in reverse order:
    // for languages a and b, b is on top of a.
    miChangeLanguage_.insertAction(present.isEmpty() ? nullptr : present.first(), item);
    // The name is copied into the lambda, so it outlives the local vector.
    connect(item, &QAction::triggered, this,
            [this, name = names[i]] { engine_.SetLanguage(name); });
  }
}

void LanguageMenu::acLanguageExecute() {
  const std::string current = LowerAscii(engine_.CurrentLanguage());
  for (QAction* item : miChangeLanguage_.actions()) {
    const QVariant name = item->property(kLanguageName);
    // The comparison is ASCII case-insensitive. Actions without the property, such as a separator,
    // are left unchecked or checked as they were.
    if (name.isValid()) item->setChecked(LowerAscii(name.toString().toStdString()) == current);
  }
}

}  // namespace tunevale
