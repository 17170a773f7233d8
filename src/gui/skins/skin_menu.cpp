/*
 * Keeps the skin submenu in step with SkinData. FillSkinMenuItem adds one item per skin file. A
 * click applies that item's skin, and each opening of the menu ticks the skin in use.
 */
#include "gui/skins/skin_menu.h"

#include <QMenu>

#include "gui/skins/skin_data.h"
#include "util/text.h"

namespace tunevale {

namespace {

// The skin's name; the caption may differ where "&" has to be doubled.
const char kSkinName[] = "skinName";

}  // namespace

// Parented to the menu, so it is deleted together with it.
SkinMenu::SkinMenu(QMenu& miChangeSkin, QAction& miDefaultSkin, SkinData& skins)
    : QObject(&miChangeSkin),
      miChangeSkin_(miChangeSkin),
      miDefaultSkin_(miDefaultSkin),
      skins_(skins) {
  miDefaultSkin_.setCheckable(true);
  connect(&miChangeSkin_, &QMenu::aboutToShow, this, &SkinMenu::acSkinExecute);
  connect(&miDefaultSkin_, &QAction::triggered, this,
          [this] { SkinMenuItemClick(miDefaultSkin_); });
}

void SkinMenu::FillSkinMenuItem() {
  const std::vector<std::string> names = skins_.GetSkinList();
  miChangeSkin_.menuAction()->setVisible(!names.empty());
  for (const std::string& name : names) {
    const QString text = QString::fromStdString(name);
    QAction* item = miChangeSkin_.addAction(QString(text).replace("&", "&&"));
    item->setCheckable(true);
    // "Rock & Roll" shows as "Rock && Roll", so that "&" is no mnemonic, while the property keeps
    // "Rock & Roll" for ApplySkin.
    item->setProperty(kSkinName, text);
    connect(item, &QAction::triggered, this, [this, item] { SkinMenuItemClick(*item); });
  }
}

void SkinMenu::acSkinExecute() {
  const std::string current = LowerAscii(skins_.GetCurrentSkin());
  miDefaultSkin_.setChecked(current.empty());
  for (QAction* item : miChangeSkin_.actions()) {
    if (item == &miDefaultSkin_ || item->isSeparator()) continue;
    const std::string name = item->property(kSkinName).toString().toStdString();
    // Names compare in ASCII lower case, so "Dark" is ticked for "dark". No file item is ticked
    // while the built-in skin is in use.
    item->setChecked(!current.empty() && LowerAscii(name) == current);
  }
}

void SkinMenu::SkinMenuItemClick(QAction& item) {
  const QVariant name = item.property(kSkinName);
  // "&Default" names no file, so the built-in skin is used.
  skins_.ApplySkin((name.isValid() ? name.toString() : item.text()).toStdString());
  acSkinExecute();
}

}  // namespace tunevale
