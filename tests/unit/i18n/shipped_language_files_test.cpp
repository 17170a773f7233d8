#include <gtest/gtest.h>

#include "i18n/builtin_texts.h"
#include "i18n/lang_data.h"
#include "i18n/lang_keys.h"
#include "i18n/skin_texts.h"

namespace tunevale {
namespace {

class ShippedLanguageFile : public testing::TestWithParam<std::string> {
 protected:
  static TLangData Load(const std::string& name) {
    const auto data = TLangData::LoadFromFile(std::string(TUNEVALE_DATA_DIR) + "/langs/" + name);
    EXPECT_TRUE(data.has_value()) << name;
    return data.value_or(TLangData());
  }
};

TEST_P(ShippedLanguageFile, HoldsATextForEveryKeyAndEveryWindowText) {
  const TLangData data = Load(GetParam());
  const auto expectText = [&](std::string_view section, std::string_view name) {
    const auto text = data.Find(section, name);
    EXPECT_TRUE(text.has_value() && !text->empty()) << GetParam() << ": " << section << "/" << name;
  };
  for (std::string_view key : langkey::kResStringKeys) expectText(langkey::kResString, key);
  for (std::string_view key : skinres::kMessageDialogKeys) expectText(langkey::kSkinRes, key);
  for (std::string_view key :
       {langkey::kInfoLanguage, langkey::kInfoVersion, langkey::kInfoTranslator}) {
    expectText(langkey::kInfo, key);
  }
  const TLangData builtIn = BuiltInLangData();
  for (std::string_view windowClass : window::kAll) {
    ASSERT_FALSE(builtIn.Section(windowClass).empty()) << windowClass;
    for (const auto& [name, text] : builtIn.Section(windowClass)) expectText(windowClass, name);
  }
}

INSTANTIATE_TEST_SUITE_P(Langs, ShippedLanguageFile, testing::Values("English.lan", "German.lan"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

TEST(ShippedEnglish, WindowTextsAreTheDesignedOnes) {
  const auto english =
      TLangData::LoadFromFile(std::string(TUNEVALE_DATA_DIR) + "/langs/English.lan");
  ASSERT_TRUE(english.has_value());
  const TLangData builtIn = BuiltInLangData();
  for (std::string_view windowClass : window::kAll) {
    EXPECT_EQ(english->Section(windowClass), builtIn.Section(windowClass)) << windowClass;
  }
  EXPECT_EQ(english->Find(langkey::kInfo, langkey::kInfoLanguage), "English");
}

}  // namespace
}  // namespace tunevale
