/*
 * Tests how the "langs" folder under a base path is listed for the language menu, and how a chosen
 * language name is turned into a file path inside that folder.
 */
#include "i18n/language_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::TempDir;
using test::WriteFile;

// GetLanguageList replaces both output lists and returns the count. It takes only files whose
// extension is ".lan" in any case, names them without it and sorts them without regard to case. A
// non-empty testver in the [Info] section is added to the caption in parentheses, and a file whose
// header cannot be read is still listed under its plain name.
TEST(LanguageFiles, ListIsSortedWithoutRegardToCaseAndShowsTestVersions) {
  TempDir dir;
  WriteFile(dir.Path("langs/german.lan"), "[Info]\nLanguage=Deutsch\n");
  WriteFile(dir.Path("langs/English.lan"), "[info]\ntestver=beta\n");
  WriteFile(dir.Path("langs/Zulu.LAN"), "[Info]\ntestver=\n");
  WriteFile(dir.Path("langs/Chinese.lan"), std::string("\0\xff[info\ntestver", 15));
  WriteFile(dir.Path("langs/French.lan.bak"), "[info]\ntestver=old\n");
  WriteFile(dir.Path("langs/readme.txt"), "");
  std::filesystem::create_directories(dir.Path("langs/Folder.lan"));

  std::vector<std::string> names{"stale"}, captions{"stale"};
  EXPECT_EQ(GetLanguageList(dir.Path(), names, captions), 4);
  EXPECT_EQ(names, (std::vector<std::string>{"Chinese", "English", "german", "Zulu"}));
  EXPECT_EQ(captions, (std::vector<std::string>{"Chinese", "English (beta)", "german", "Zulu"}));

  TempDir empty;
  // A base path with no "langs" folder yields zero and empties the stale lists.
  EXPECT_EQ(GetLanguageList(empty.Path(), names, captions), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(captions.empty());
}

TEST(LanguageFiles, NamesThatCouldLeaveTheLanguageFolderHaveNoFile) {
  // A trailing separator on the base is not doubled, and blanks, parentheses and non-ASCII letters
  // pass unchanged. Names that hold "..", a slash, a backslash or a NUL byte get no path at all.
  EXPECT_EQ(LanguageFilePath("/opt/tv/", "English"), "/opt/tv/langs/English.lan");
  EXPECT_EQ(LanguageFilePath("/opt/tv", "Português (BR)"), "/opt/tv/langs/Português (BR).lan");
  const std::string names[] = {
      "../const", "..", "a/b", "/etc/passwd", "sub/../English", "..\\x", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    EXPECT_EQ(LanguageFilePath("/opt/tv/", name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace tunevale
