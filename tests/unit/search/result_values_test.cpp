/*
 * Tests the helpers that turn scraped text into request values. GetRuntimeLong converts a runtime
 * into seconds. GetHtmlFixedStr strips tags and then form-encodes the text twice.
 * DecodeHtmlEntities replaces three entities in a single pass.
 */
#include "search/result_values.h"

#include <gtest/gtest.h>

#include "util/url.h"

namespace tunevale {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

// Tags are stripped, then the first field counts as minutes and the second as seconds, and any
// later field is ignored. "1:02:03" gives 1*60+2 = 62, and "45" gives 45*60 = 2700. A non-numeric
// field counts as 0, so "x:30" gives 30. "-1:30" gives -60+30 = -30. The last row,
// 2147483647*60+59 = 128849018879, needs more than 32 bits.
TEST(GetRuntimeLong, ReadsMinutesAndSecondsOnly) {
  const TextCase cases[] = {
      {"3:45", "225"}, {"<b>3:45</b>", "225"}, {"0:07", "7"},
      {"x:30", "30"},  {"1:02:03", "62"},      {"", ""},
      {"45", "2700"},  {"3:", "180"},          {"<span>12:00", "720"},
      {"</b>", "0"},   {"-1:30", "-30"},       {"2147483647:59", "128849018879"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(GetRuntimeLong(c.input), c.expected) << c.input;
}

// Encoding twice turns "&" into %26 and then %2526, and turns "%" into %25 and then %2525. A blank
// becomes "+". A lone "<" is not a tag and is kept as %253C.
TEST(GetHtmlFixedStr, StripsTagsAndEncodesForADoubleDecodingHandler) {
  const TextCase cases[] = {
      {"A & B", "A+%2526+B"},
      {"<b>Hello</b> World", "Hello+World"},
      {"50%", "50%2525"},
      {"Rock &amp; Roll", "Rock+%2526amp%253B+Roll"},
      {"<a href=\"x\"\ntitle=\"y\">Link</a>", "Link"},
      {"Zo\xC3\xAB", "Zo%25C3%25AB"},
      {"a < b", "a+%253C+b"},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(GetHtmlFixedStr(c.input), c.expected) << c.input;
}

// Decoding twice must give back the title with only its tags removed, including "+", "%" and
// multi-byte characters.
TEST(GetHtmlFixedStr, TwoDecodingsGiveTheTextWithoutTags) {
  for (const std::string title : {"Nine + Ten - 100% Pure", "O'Malley's \"Ghost\" & more",
                                  "The <b>Bold</b> Ones", "\xCE\xB1\xCE\xB8 \xE5\xA4\x9C %%"}) {
    const auto once = FormUrlDecode(GetHtmlFixedStr(title));
    ASSERT_TRUE(once) << title;
    const auto twice = FormUrlDecode(*once);
    ASSERT_TRUE(twice) << title;
    std::string withoutTags = title;
    for (const char* tag : {"<b>", "</b>"}) {
      for (size_t at; (at = withoutTags.find(tag)) != std::string::npos;) {
        withoutTags.erase(at, std::string(tag).size());
      }
    }
    EXPECT_EQ(*twice, withoutTags);
  }
}

// A single pass turns "&amp;quot;" into "&quot;", not a quote mark. Entities other than the three
// listed, and any written in another letter case, are left alone.
TEST(DecodeHtmlEntities, ThreeEntitiesInOrderEachOnce) {
  const TextCase cases[] = {
      {"Rock &amp; Roll", "Rock & Roll"},
      {"Don&#39;t", "Don't"},
      {"&quot;", "\""},
      {"&amp;quot;", "&quot;"},
      {"&amp;amp;", "&amp;"},
      {"&lt;b&gt; &QUOT;", "&lt;b&gt; &QUOT;"},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(DecodeHtmlEntities(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace tunevale
