#pragma once

#include <QWidget>

#include <functional>

#include "i18n/multi_lang.h"

namespace tunevale {

// The language component of one window (`smLanguage`). Created when the window's parts exist,
// it gives them the texts of the window's section (named by the window's class, its object
// name) at once and again whenever a language is loaded; after each time the window's
// language-changed handler runs.
class LanguageComponent final : private LanguageTarget {
 public:
  LanguageComponent(QWidget& window, MultiLang& language,
                    std::function<void()> onChangeLanguage = {});
  ~LanguageComponent();
  LanguageComponent(const LanguageComponent&) = delete;
  LanguageComponent& operator=(const LanguageComponent&) = delete;

 private:
  void ApplyLanguage() override;

  QWidget& window_;
  MultiLang& language_;
  std::function<void()> onChangeLanguage_;
};

}  // namespace tunevale
