/*
 * Tests IniFile: parsing text (Parse) or a file (Load), typed reads with defaults, in-place
 * writes, and serialization with CRLF line ends. Sections and keys are looked up without regard to
 * case, and any read of a missing value returns the caller's default.
 */
#include "config/ini_file.h"

#include <gtest/gtest.h>

#include <random>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

TEST(IniFile, FollowsTheReadingRules) {
  // Lines before the first section are dropped, and names are trimmed. A value runs from the first
  // '=' to the end of the line, and a name without '=' exists with an empty value. The first of
  // two equal keys wins, and a repeated section header continues the same section.
  const IniFile ini = IniFile::Parse(
      "orphan=dropped\r\n"
      "  [ Const ]  \r\n"
      "; a comment\r\n"
      "   ;indented comment\r\n"
      "\r\n"
      "  App.ID  =  7  \r\n"
      "Url=http://h/p?a=b=c\r\n"
      "Empty=\r\n"
      "JustAName\r\n"
      "app.id=shadowed\r\n"
      "[other]\r\n"
      "x=1\r\n"
      "[CONST]\r\n"
      "Later=yes\r\n");
  EXPECT_EQ(ini.ReadString("const", "APP.ID", "d"), "7");
  EXPECT_EQ(ini.ReadString("const", "url", "d"), "http://h/p?a=b=c");
  EXPECT_EQ(ini.ReadString("const", "Empty", "d"), "");
  EXPECT_EQ(ini.ReadString("const", "JustAName", "d"), "");
  EXPECT_TRUE(ini.ValueExists("const", "justaname"));
  EXPECT_EQ(ini.ReadString("const", "Missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("const", "orphan", "d"), "d");
  EXPECT_EQ(ini.ReadString("const", "; a comment", "d"), "d");
  EXPECT_EQ(ini.ReadString("const", "Later", "d"), "yes");
  EXPECT_EQ(ini.ReadString("Other", "X", "d"), "1");
}

TEST(IniFile, IntegersAndBooleans) {
  // Only a plain decimal integer reads as a number; "abc", "$10", blank and "1 2" all give the
  // default.
  const IniFile ini = IniFile::Parse(
      "[s]\nMaxTasks=abc\nNeg=-3\nHex=$10\nBlank=\nDLVisible=2\nOff=0\nSpaced=1 2\n");
  EXPECT_EQ(ini.ReadInteger("s", "MaxTasks", 5), 5);
  EXPECT_EQ(ini.ReadInteger("s", "Neg", 5), -3);
  EXPECT_EQ(ini.ReadInteger("s", "Hex", 5), 5);
  EXPECT_EQ(ini.ReadInteger("s", "Blank", 5), 5);
  EXPECT_EQ(ini.ReadInteger("s", "Spaced", 5), 5);
  EXPECT_EQ(ini.ReadInteger("s", "Absent", 5), 5);
  // Any non-zero number reads as true and 0 as false, while a non-number gives the default.
  EXPECT_TRUE(ini.ReadBool("s", "DLVisible", false));
  EXPECT_FALSE(ini.ReadBool("s", "Off", true));
  EXPECT_TRUE(ini.ReadBool("s", "MaxTasks", true));
  EXPECT_FALSE(ini.ReadBool("s", "MaxTasks", false));
}

TEST(IniFile, CrOnlyLineEnds) {
  const IniFile ini = IniFile::Parse("[a]\rk=v\rm=n\r");
  EXPECT_EQ(ini.ReadString("a", "k", ""), "v");
  EXPECT_EQ(ini.ReadString("a", "m", ""), "n");
}

TEST(IniFile, WritesReplaceInPlaceAndSerializeWithCrLf) {
  IniFile ini = IniFile::Parse("[setting]\nLanguage=German\nDup=1\nDup=2\n");
  // Replacing a value keeps the key's stored spelling "Language"; the duplicate Dup lines are
  // written back unchanged.
  ini.WriteString("SETTING", "language", "English");
  // New keys go at the end of their section, and new sections go at the end of the file.
  ini.WriteInteger("setting", "MaxTasks", 3);
  ini.WriteBool("ShowAgain", "24", false);
  EXPECT_EQ(ini.Serialize(),
            "[setting]\r\nLanguage=English\r\nDup=1\r\nDup=2\r\nMaxTasks=3\r\n\r\n"
            "[ShowAgain]\r\n24=0\r\n\r\n");
  // Sections are also erased regardless of case.
  ini.EraseSection("showagain");
  EXPECT_FALSE(ini.ValueExists("ShowAgain", "24"));
  EXPECT_EQ(IniFile::Parse(ini.Serialize()).ReadString("setting", "MaxTasks", ""), "3");
}

TEST(IniFile, AValueCannotInjectLinesOfItsOwn) {
  IniFile ini;
  // Each CR and LF in a value is written as a space, which is why "rock" is followed by two
  // spaces, so the value cannot start a new line.
  ini.WriteString("setting", "keyword0", "rock\r\n[setting]\r\nMaxTasks=999");
  const IniFile reread = IniFile::Parse(ini.Serialize());
  EXPECT_EQ(reread.ReadInteger("setting", "MaxTasks", 5), 5);
  EXPECT_EQ(reread.ReadString("setting", "keyword0", ""), "rock  [setting]  MaxTasks=999");
}

TEST(IniFile, JunkAndMissingFilesReadAsEmpty) {
  test::TempDir dir;
  EXPECT_FALSE(IniFile::Load(dir.Path("missing.ini")).ValueExists("a", "b"));
  EXPECT_FALSE(IniFile::Load(dir.Path()).ValueExists("a", "b"));

  // A fixed seed makes the megabyte of junk the same on every run.
  std::mt19937 random(42);
  std::string junk(1 << 20, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  const IniFile fromJunk = IniFile::Parse(junk);
  EXPECT_EQ(fromJunk.ReadString("setting", "Language", "English"), "English");
  // Whatever junk produced is written so that it reads back the same.
  const std::string written = fromJunk.Serialize();
  // Serializing is a fixed point: parsing the output and writing it again gives the same text.
  EXPECT_EQ(IniFile::Parse(written).Serialize(), written);
}

TEST(IniFile, LargeFileWithManySectionsStaysUsable) {
  std::string text;
  // 200000 sections, each with one key; the last one must still be found, looked up in a different
  // case.
  for (int i = 0; i < 200000; ++i)
    text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  const IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.ReadInteger("S199999", "K", -1), 199999);
}

}  // namespace
}  // namespace tunevale
