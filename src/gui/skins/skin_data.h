#pragma once

#include <QObject>

#include <string>
#include <vector>

#include "config/settings.h"

namespace tunevale {

// The program's look (`spSkinData`): a Qt style sheet over every window, dialog and message
// box. The built-in skin "vistalight" is compiled in and in use until a skin file is applied.
class SkinData final : public QObject {
  Q_OBJECT

 public:
  // Puts the built-in skin on the application.
  explicit SkinData(TSettings& settings);

  // The skin files' names (skins/NAME.skn beside the program), sorted, "Default" left out.
  std::vector<std::string> GetSkinList() const;
  // The file skins/NAME.skn when there is one, else the built-in skin; the choice is stored
  // in the setting Skin. A file that is no style sheet keeps the previous look but still
  // counts as chosen.
  void ApplySkin(const std::string& name);
  // Empty while the built-in skin is in use.
  std::string GetCurrentSkin() const;
  // Whether the skin in use wants dark pages.
  bool HasDarkPages() const { return darkPages_; }

 signals:
  // After every ApplySkin.
  void applied();

 private:
  TSettings& settings_;
  std::string currentSkin_;
  bool builtInInUse_ = true;
  bool darkPages_ = false;
};

}  // namespace tunevale
