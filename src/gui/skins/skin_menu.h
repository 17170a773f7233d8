#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace tunevale {

class SkinData;

// The skin submenu `miChangeSkin`: "&Default" (`miDefaultSkin`) and one item per skin file;
// the skin in use is ticked whenever the menu opens.
class SkinMenu final : public QObject {
  Q_OBJECT

 public:
  SkinMenu(QMenu& miChangeSkin, QAction& miDefaultSkin, SkinData& skins);

  // Adds the skin files' items after "&Default"; the submenu is hidden when there are none.
  void FillSkinMenuItem();

 private:
  void acSkinExecute();
  void SkinMenuItemClick(QAction& item);

  QMenu& miChangeSkin_;
  QAction& miDefaultSkin_;
  SkinData& skins_;
};

}  // namespace tunevale
