/*
 * Checks that ToCommaText and FromCommaText round-trip lists of entries. Entries are quoted only
 * when they hold blanks, commas, quotes or tabs, or when a lone empty entry must be told apart
 * from an empty list.
 */
#include "download/comma_text.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

using Entries = std::vector<std::string>;

TEST(CommaText, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(ToCommaText({"Title=Rock & Roll", "Long=225"}), "\"Title=Rock & Roll\",Long=225");
  // Inner quotes are doubled inside the surrounding quotes.
  EXPECT_EQ(ToCommaText({"Title=Say \"hi\""}), "\"Title=Say \"\"hi\"\"\"");
  EXPECT_EQ(ToCommaText({"A=1,2", "B=\t"}), "\"A=1,2\",\"B=\t\"");
  EXPECT_EQ(ToCommaText({""}), "\"\"");
  // Two empty entries need no quotes, because the comma alone shows both.
  EXPECT_EQ(ToCommaText({"", ""}), ",");
  EXPECT_EQ(ToCommaText({}), "");
  // Bytes above ASCII, here UTF-8, are left unquoted.
  EXPECT_EQ(ToCommaText({"Title=Caf\xC3\xA9"}), "Title=Caf\xC3\xA9");
}

TEST(CommaText, ReadsWhatItWritesAndWhatOthersWrote) {
  const Entries lists[] = {
      {"Title=Rock & Roll", "Artist=AC/DC", "Long=225"},
      {"Title=Say \"hi\", \"bye\"", "Empty=", ""},
      {"Path=/home/me/My Music/(1)song.mp3", "Tab=\tx"},
      {std::string("Album=A\0", 8), std::string("Nul=\0x", 6)},
      {""},
      {},
  };
  // Every list, NUL bytes included, must come back unchanged from its own text.
  for (const Entries& list : lists) EXPECT_EQ(FromCommaText(ToCommaText(list)), list);

  struct Case {
    const char* text;
    Entries entries;
  };
  // Leading blanks are skipped and an unquoted blank ends an entry. An unterminated quote runs to
  // the end of the text, and text right after a closing quote starts a new entry.
  const Case cases[] = {
      {"  a,b", {"a", "b"}},
      {"a b,c", {"a", "b", "c"}},
      {"a,", {"a", ""}},
      {",,", {"", "", ""}},
      {"\"x\"\"y\" , z", {"x\"y", "z"}},
      {"\"unterminated", {"unterminated"}},
      {"\"ab\"cd", {"ab", "cd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FromCommaText(c.text), c.entries) << c.text;
}

}  // namespace
}  // namespace tunevale
