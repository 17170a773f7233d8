/*
 * Checks the shipped language and skin files in the data folder against the program's own
 * catalogues. A fixture parameterised by file name loads each language file. For every resource
 * key, every message dialog key, the three info keys and every window-class entry of the built-in
 * language data, it requires a non-empty text. Separate tests compare German's prefixed page,
 * player and list texts with English's, check which shipped skins have dark pages, and require
 * English's window sections to equal the built-in ones.
 */
#include <gtest/gtest.h>

#include "i18n/builtin_texts.h"
#include "i18n/lang_data.h"
#include "i18n/lang_keys.h"
#include "i18n/skin_files.h"
#include "i18n/skin_texts.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {
namespace {

class ShippedLanguageFile : public testing::TestWithParam<std::string> {
 protected:
  // A file that cannot be loaded is recorded as a failure naming the file, but an empty LangData
  // is still returned. The calling test therefore goes on and reports each missing text instead of
  // stopping at the load.
  static LangData Load(const std::string& name) {
    const auto data = LangData::LoadFromFile(std::string(TUNEVALE_DATA_DIR) + "/langs/" + name);
    EXPECT_TRUE(data.has_value()) << name;
    return data.value_or(LangData());
  }
};

TEST_P(ShippedLanguageFile, HoldsATextForEveryKeyAndEveryWindowText) {
  const LangData data = Load(GetParam());
  // A text that is present but empty counts as missing, so a key left blank in a translation fails
  // just like an absent one.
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
  const LangData builtIn = BuiltInLangData();
  // The built-in data serves as the reference list of window texts. The assert stops the test when
  // a window class has no built-in section, because the loop below would otherwise check nothing
  // for that class.
  for (std::string_view windowClass : window::kAll) {
    ASSERT_FALSE(builtIn.Section(windowClass).empty()) << windowClass;
    for (const auto& [name, text] : builtIn.Section(windowClass)) expectText(windowClass, name);
  }
}

INSTANTIATE_TEST_SUITE_P(Langs, ShippedLanguageFile, testing::Values("English.lan", "German.lan"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // Each instance is named after the file name up to its first dot, so
                           // English.lan runs as English.
                           return info.param.substr(0, info.param.find('.'));
                         });

// The pages' and the player strip's texts are found by their prefix, not by the key catalogue:
// whatever English has, German has too.
TEST(ShippedGerman, HasEveryPageAndPlayerTextOfEnglish) {
  const auto english =
      LangData::LoadFromFile(std::string(TUNEVALE_DATA_DIR) + "/langs/English.lan");
  const auto german = LangData::LoadFromFile(std::string(TUNEVALE_DATA_DIR) + "/langs/German.lan");
  ASSERT_TRUE(english.has_value() && german.has_value());
  int checked = 0;
  for (const auto& [name, text] : english->Section(langkey::kResString)) {
    if (!StartsWithText(name, "PAGE_") && !StartsWithText(name, "PLAYER_") &&
        !StartsWithText(name, "LIST_")) {
      continue;
    }
    ++checked;
    const auto translated = german->Find(langkey::kResString, name);
    EXPECT_TRUE(translated && !translated->empty()) << name;
  }
  // Requires the prefix filter to have matched more than 30 English texts; if nothing matched, the
  // loop would pass without checking anything.
  EXPECT_GT(checked, 30);
}

TEST(ShippedSkins, GraphiteHasDarkPagesMeadowLightOnes) {
  const auto read = [](const char* name) {
    // Reads with a cap of 1 << 20, which is 1048576 bytes. An unreadable skin becomes an empty
    // string, which the expectations below then judge.
    return ReadFileBytes(std::string(TUNEVALE_DATA_DIR) + "/skins/" + name, 1 << 20)
        .value_or(std::string());
  };
  EXPECT_TRUE(SkinHasDarkPages(read("Graphite.skn")));
  EXPECT_FALSE(SkinHasDarkPages(read("Meadow.skn")));
  // A stylesheet that sets only a light grey text colour and has the word dark in a comment is not
  // counted as having dark pages.
  EXPECT_FALSE(SkinHasDarkPages("QWidget { color: #d0d0d0; } /* dark grey text */"));
}

TEST(ShippedEnglish, WindowTextsAreTheDesignedOnes) {
  const auto english =
      LangData::LoadFromFile(std::string(TUNEVALE_DATA_DIR) + "/langs/English.lan");
  ASSERT_TRUE(english.has_value());
  const LangData builtIn = BuiltInLangData();
  for (std::string_view windowClass : window::kAll) {
    // Whole sections are compared, so English may not add, drop or reword any window text relative
    // to the built-in ones.
    EXPECT_EQ(english->Section(windowClass), builtIn.Section(windowClass)) << windowClass;
  }
  EXPECT_EQ(english->Find(langkey::kInfo, langkey::kInfoLanguage), "English");
}

}  // namespace
}  // namespace tunevale
