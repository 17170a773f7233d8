/*
 * Holds the English texts of the message dialog and hands out a language's text, or the English
 * one when the language's text is empty.
 */
#include "i18n/skin_texts.h"

#include <utility>

namespace tunevale {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kBuiltIn{{
    {skinres::MSG_BTN_YES, "&Yes"},
    {skinres::MSG_BTN_NO, "&No"},
    {skinres::MSG_BTN_OK, "&OK"},
    {skinres::MSG_BTN_CANCEL, "Cancel"},
    {skinres::MSG_CAP_SHOWFLAG, "Don't display this message again"},
}};

// The message dialog's own wording when its check box text is empty.
constexpr std::string_view kShowFlagWhenEmpty = "Do not display this message again";

}  // namespace

NameValueList BuiltInSkinTexts() {
  NameValueList texts;
  for (const auto& [name, text] : kBuiltIn) texts.SetValue(name, text);
  return texts;
}

std::string SkinTextOrBuiltIn(const NameValueList& skinTexts, std::string_view name) {
  std::string text = skinTexts.Value(name);
  if (!text.empty()) return text;
  // An empty check box text falls back to kShowFlagWhenEmpty, not to its kBuiltIn wording.
  if (name == skinres::MSG_CAP_SHOWFLAG) return std::string(kShowFlagWhenEmpty);
  for (const auto& [builtInName, builtInText] : kBuiltIn) {
    if (builtInName == name) return std::string(builtInText);
  }
  // A name without a built-in text stays empty.
  return text;
}

}  // namespace tunevale
