/*
 * Checks how LangData reads language text in an INI style. Section and value names match without
 * regard to case, the first value for a name wins even across reopened sections, and blanks around
 * names and values are trimmed. Values parsed from text turn <BR> into CR LF, <SP> into a blank
 * and "+" into a blank, while texts given in built-in form stay exactly as written. LoadFromFile
 * returns nothing for a missing path or a folder, and otherwise keeps whatever whole lines it can
 * from damaged or oversized files.
 */
#include "i18n/lang_data.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::TempDir;
using test::WriteFile;

// Only the exact four-character tag is replaced, in any case, so "<BR" and "<B R>" stay. In
// "<<BR>>" the outer brackets survive around the CR LF, and "%" signs are never touched.
TEST(LangData, ValuesAreTransformedWhenRead) {
  struct Case {
    std::string value;
    std::string text;
  };
  const Case cases[] = {
      {"two<BR>lines", "two\r\nlines"},
      {"two<br>lines<Br>and<bR>more", "two\r\nlines\r\nand\r\nmore"},
      {"<SP>padded<sp>", " padded "},  // blanks that trimming would have eaten
      {"two+words", "two words"},
      {"a++b", "a  b"},
      {"100% sure, %1 of %2", "100% sure, %1 of %2"},
      {"mp3<BR>aac<BR>", "mp3\r\naac\r\n"},
      {"<BR", "<BR"},
      {"<B R>", "<B R>"},
      {"<<BR>>", "<\r\n>"},
  };
  for (const Case& c : cases) {
    // Each value is wrapped in a one-line ResString section so that only the value transform is
    // tested.
    const LangData data = LangData::Parse("[ResString]\nkey=" + c.value + "\n");
    EXPECT_EQ(data.Find("ResString", "key"), c.text) << c.value;
  }
}

TEST(LangData, FollowsTheIniReadingRules) {
  // Lines before the first section are dropped, and ";" lines are skipped even when indented. A
  // line without "=" becomes a name with an empty value.
  const LangData data = LangData::Parse(
      "early=dropped before any section\n"
      "[Info]\n"
      "Language=Deutsch\n"
      "  ; a comment\n"
      "[TfrmOptionForm]\n"
      "btnOk.Caption=&OK\n"
      "btnOk.Caption=second is ignored\n"
      "lonely name\n"
      "[info]\n"
      "testver=beta\n"
      "Language=ignored, Info and info are one section\n"
      "[tfrmoptionform]\n"
      "btnCancel.Caption = Abbrechen \n");
  // "[info]" reopens the "[Info]" section, so the second Language line is ignored while testver is
  // added.
  EXPECT_EQ(data.Find("INFO", "language"), "Deutsch");
  EXPECT_EQ(data.Find("Info", "testver"), "beta");
  EXPECT_EQ(data.Find("TfrmOptionForm", "BTNOK.caption"), "&OK");
  EXPECT_EQ(data.Find("TfrmOptionForm", "btnCancel.Caption"), "Abbrechen");
  EXPECT_EQ(data.Find("TfrmOptionForm", "lonely name"), "");
  EXPECT_EQ(data.Find("TfrmOptionForm", "absent"), std::nullopt);
  EXPECT_EQ(data.Find("early", "early"), std::nullopt);
  EXPECT_EQ(data.Find("ResString", "early"), std::nullopt);

  // Section returns the names in the order they were first seen, including the empty "lonely
  // name".
  const LangData::SectionTexts expected{
      {"btnOk.Caption", "&OK"}, {"lonely name", ""}, {"btnCancel.Caption", "Abbrechen"}};
  EXPECT_EQ(data.Section("tfrmOPTIONform"), expected);
  EXPECT_TRUE(data.Section("nothing").empty());
}

TEST(LangData, BuiltInTextsStandAsTheyAre) {
  constexpr std::array texts{LangData::Text{"TfrmMainForm", "acExit.Caption", "&Exit"},
                             LangData::Text{"TfrmMainForm", "x.Lines", "a+b<BR>c\r\nd"}};
  // Built-in texts skip the value transforms, so "+" and "<BR>" remain, but lookups still ignore
  // case.
  const LangData data({texts});
  EXPECT_EQ(data.Find("tfrmmainform", "acexit.caption"), "&Exit");
  EXPECT_EQ(data.Find("TfrmMainForm", "x.Lines"), "a+b<BR>c\r\nd");
}

TEST(LangData, BrokenFilesLoadWhatTheyCan) {
  TempDir dir;
  EXPECT_EQ(LangData::LoadFromFile(dir.Path("missing.lan")), std::nullopt);
  EXPECT_EQ(LangData::LoadFromFile(dir.Path()), std::nullopt);  // a folder

  // Binary junk, NUL bytes and brackets included, around two good lines.
  std::mt19937 random(7);
  std::string junk;
  for (int i = 0; i < 200000; ++i) junk += static_cast<char>(random() % 256);
  WriteFile(dir.Path("junk.lan"), junk + "\n[ResString]\nstrAppName=Tunevale\n" + junk);
  const auto fromJunk = LangData::LoadFromFile(dir.Path("junk.lan"));
  ASSERT_TRUE(fromJunk.has_value());
  EXPECT_EQ(fromJunk->Find("ResString", "strAppName"), "Tunevale");

  // Far beyond any real language file: the whole lines within the limit count, the torn one
  // at the cut does not.
  std::string huge = "[ResString]\nfirst=kept\n";
  const std::string filler = "filler=" + std::string(100, 'x') + "\n";
  while (huge.size() + filler.size() < LangData::kMaxFileBytes - 20) huge += filler;
  huge += "torn=" + std::string(300, 'y') + "\nlast=beyond the limit\n";  // across the limit
  WriteFile(dir.Path("huge.lan"), huge);
  const auto fromHuge = LangData::LoadFromFile(dir.Path("huge.lan"));
  ASSERT_TRUE(fromHuge.has_value());
  EXPECT_EQ(fromHuge->Find("ResString", "first"), "kept");
  EXPECT_EQ(fromHuge->Find("ResString", "torn"), std::nullopt);
  EXPECT_EQ(fromHuge->Find("ResString", "last"), std::nullopt);
}

}  // namespace
}  // namespace tunevale
