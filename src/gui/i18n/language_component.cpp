/*
 * Gives a window the texts of its language section and keeps them current. It registers with
 * MultiLang while it lives and applies the texts, then the window's own handler, at construction
 * and on every call of ApplyLanguage.
 */
#include "gui/i18n/language_component.h"

#include "gui/i18n/window_texts.h"

namespace tunevale {

LanguageComponent::LanguageComponent(QWidget& window, MultiLang& language,
                                     std::function<void()> onChangeLanguage)
    : window_(window), language_(language), onChangeLanguage_(std::move(onChangeLanguage)) {
  language_.AddTarget(*this);
  ApplyLanguage();
}

// Unregistering keeps MultiLang from calling a target that no longer exists.
LanguageComponent::~LanguageComponent() { language_.RemoveTarget(*this); }

void LanguageComponent::ApplyLanguage() {
  // The window's object name is the section's name, read again on each call.
  const std::string section = window_.objectName().toStdString();
  ApplyWindowTexts(window_,
                   [&](const std::string& key) { return language_.FindText(section, key); });
  if (onChangeLanguage_) onChangeLanguage_();
}

}  // namespace tunevale
