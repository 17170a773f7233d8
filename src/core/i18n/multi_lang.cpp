/*
 * Looks up a text in the current data, falling back to the default data, and tells each registered
 * window to take the texts again after a language is loaded.
 */
#include "i18n/multi_lang.h"

#include <algorithm>

#include "i18n/lang_keys.h"

namespace tunevale {

MultiLang::MultiLang(LangData current, LangData defaults)
    : current_(std::move(current)), defaults_(std::move(defaults)) {}

std::optional<std::string> MultiLang::FindText(std::string_view section,
                                               std::string_view name) const {
  if (auto text = current_.Find(section, name)) return text;
  return defaults_.Find(section, name);
}

std::string MultiLang::GetLangText(std::string_view key) const {
  // A key whose text is present but empty gives the empty text, not the key.
  return FindText(langkey::kResString, key).value_or(std::string(key));
}

void MultiLang::GetLangStrings(std::string_view section, NameValueList& list) const {
  // Each name in the current data overwrites the value the default data set.
  for (const LangData* data : {&defaults_, &current_}) {
    for (const auto& [name, text] : data->Section(section)) list.SetValue(name, text);
  }
}

void MultiLang::Load(LangData data) {
  current_ = std::move(data);
  // A handler may close or open windows: only targets still registered are called.
  const std::vector<LanguageTarget*> targets = targets_;
  for (LanguageTarget* target : targets) {
    if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) {
      target->ApplyLanguage();
    }
  }
}

void MultiLang::AddTarget(LanguageTarget& target) { targets_.push_back(&target); }

void MultiLang::RemoveTarget(LanguageTarget& target) {
  // Removes every registration of this target, if it was added more than once.
  targets_.erase(std::remove(targets_.begin(), targets_.end(), &target), targets_.end());
}

}  // namespace tunevale
