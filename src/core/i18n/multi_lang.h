#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/lang_data.h"
#include "util/name_value_list.h"

namespace tunevale {

// A window (or the engine) that shows language texts: it takes them again whenever a
// language is loaded, then runs its language-changed handler.
class LanguageTarget {
 public:
  virtual void ApplyLanguage() = 0;

 protected:
  ~LanguageTarget() = default;
};

// The language in force: the current data (`smdCurrent`, at first the built-in texts), the
// default data behind it (`smdDefault`) and the targets that show its texts.
class MultiLang {
 public:
  MultiLang(LangData current, LangData defaults);
  MultiLang(const MultiLang&) = delete;
  MultiLang& operator=(const MultiLang&) = delete;

  const LangData& Current() const { return current_; }

  // The text in the current data, else in the default data.
  std::optional<std::string> FindText(std::string_view section, std::string_view name) const;
  // Section "ResString"; the key itself when no data holds it.
  std::string GetLangText(std::string_view key) const;
  // Sets the list's value of every name of the section, default data first, then current
  // data, so the current language wins; an empty text removes the name.
  void GetLangStrings(std::string_view section, NameValueList& list) const;

  // Replaces the whole current data, then every target takes the new texts, in the order
  // they were added.
  void Load(LangData data);

  void AddTarget(LanguageTarget& target);
  void RemoveTarget(LanguageTarget& target);

 private:
  LangData current_;
  LangData defaults_;
  std::vector<LanguageTarget*> targets_;
};

}  // namespace tunevale
