/*
 * Tests the category helpers that work on a NameValueList. ScrapeCategoryKeywords runs an
 * expression over a page and writes KEYWORD_<n> lines plus KEYWORD_COUNT into the list, reusing
 * lines that are already there. The expression comes from a "pattern" line, or from the built-in
 * one when that line is empty or missing. MakeCategoryPageRequest turns a category id and a page
 * text into the address of that category page.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/category_keywords.h"
#include "search/category_page_request.h"

namespace tunevale {
namespace {

// Builds count entries numbered from first, each with an img alt text "Song <i> &amp; Co" that the
// scraper is expected to keep undecoded.
std::string CategoryPage(int first, int count) {
  std::string page = "<html><body>\n";
  for (int i = first; i < first + count; ++i) {
    page += "<div><a href=\"/watch?v=" + std::to_string(i) + "\"><img alt=\"Song " +
            std::to_string(i) + " &amp; Co\"></a><div id=\"quicklist-icon\"></div></div>\n";
  }
  return page + "</body></html>\n";
}

TEST(ScrapeCategoryKeywords, ASecondPageReusesTheLinesAndShowsItsOwnCount) {
  NameValueList list({"categories_count=1", "0_name=Pop", "0_url=http://site/browse?c=0"});
  ASSERT_TRUE(ScrapeCategoryKeywords(CategoryPage(0, 20), list));
  EXPECT_EQ(list.Value("KEYWORD_COUNT"), "20");
  EXPECT_EQ(list.Value("KEYWORD_0"), "Song 0 &amp; Co");
  EXPECT_EQ(list.Value("KEYWORD_19"), "Song 19 &amp; Co");
  // The 3 starting lines, 20 keyword lines and one KEYWORD_COUNT line.
  EXPECT_EQ(list.Count(), 3u + 20u + 1u);

  // Twelve entries starting at 100 overwrite KEYWORD_0 to KEYWORD_11 in place, so the size stays
  // at 24.
  ASSERT_TRUE(ScrapeCategoryKeywords(CategoryPage(100, 12), list));
  EXPECT_EQ(list.Value("KEYWORD_COUNT"), "12");
  EXPECT_EQ(list.Value("KEYWORD_0"), "Song 100 &amp; Co");
  EXPECT_EQ(list.Value("KEYWORD_11"), "Song 111 &amp; Co");
  // The lines beyond the new count stay; the count hides them.
  EXPECT_EQ(list.Value("KEYWORD_12"), "Song 12 &amp; Co");
  EXPECT_EQ(list.Count(), 3u + 20u + 1u);
  EXPECT_EQ(list.Lines()[0], "categories_count=1");

  // A page with no matches still succeeds and sets the count to 0.
  ASSERT_TRUE(ScrapeCategoryKeywords("no entries here", list));
  EXPECT_EQ(list.Value("KEYWORD_COUNT"), "0");
}

TEST(ScrapeCategoryKeywords, TheServiceExpressionWinsUnlessEmpty) {
  // The empty "pattern=" falls back to the built-in expression, and the existing KEYWORD_COUNT
  // line is rewritten where it stands, at index 1.
  NameValueList list({"pattern=", "KEYWORD_COUNT=7"});
  ASSERT_TRUE(ScrapeCategoryKeywords(CategoryPage(0, 3), list));
  EXPECT_EQ(list.Value("KEYWORD_COUNT"), "3");
  EXPECT_EQ(list.Lines()[1], "KEYWORD_COUNT=3");

  // An empty group still counts as an entry, so "<b></b>" takes index 1 and the count is 3.
  NameValueList custom({"pattern=<b>(\\w*)</b>"});
  ASSERT_TRUE(ScrapeCategoryKeywords("<b>one</b><b></b><b>three</b>", custom));
  EXPECT_EQ(custom.Value("KEYWORD_COUNT"), "3");
  EXPECT_EQ(custom.Value("KEYWORD_0"), "one");
  EXPECT_EQ(custom.Value("KEYWORD_1"), "");
  EXPECT_EQ(custom.Value("KEYWORD_2"), "three");

  // A pattern that does not compile makes the call fail before any line is touched.
  NameValueList broken({"pattern=(unclosed", "KEYWORD_0=kept"});
  EXPECT_FALSE(ScrapeCategoryKeywords("(unclosed", broken));
  EXPECT_EQ(broken.Lines(), (std::vector<std::string>{"pattern=(unclosed", "KEYWORD_0=kept"}));
}

TEST(ScrapeCategoryKeywords, AnEmptyNameRemovesItsLineAndAnEmptyLineIsReplaced) {
  // "keyword_1=" in the answer would hide a line appended after it; it is overwritten instead.
  NameValueList list({"pattern=<i>(\\w*)</i>", "KEYWORD_0=old", "keyword_1=", "KEYWORD_01=x"});
  // The first match is empty, so the KEYWORD_0 line is removed. The lowercase "keyword_1=" line is
  // matched without case and filled with "new". "KEYWORD_01" is a different name and keeps "x".
  ASSERT_TRUE(ScrapeCategoryKeywords("<i></i><i>new</i>", list));
  EXPECT_EQ(list.Value("KEYWORD_0"), "");
  EXPECT_FALSE(list.IndexOfName("KEYWORD_0"));
  EXPECT_EQ(list.Value("KEYWORD_1"), "new");
  EXPECT_EQ(list.Value("KEYWORD_01"), "x");
}

TEST(ScrapeCategoryKeywords, AHugePageIsReadInOnePass) {
  NameValueList list;
  ASSERT_TRUE(ScrapeCategoryKeywords(CategoryPage(0, 100000), list));
  EXPECT_EQ(list.Value("KEYWORD_COUNT"), "100000");
  // Starting at 7, the last index 99999 holds Song 7 + 99999 = 100006. The size stays 100000
  // keywords plus the count line.
  ASSERT_TRUE(ScrapeCategoryKeywords(CategoryPage(7, 100000), list));
  EXPECT_EQ(list.Value("KEYWORD_99999"), "Song 100006 &amp; Co");
  EXPECT_EQ(list.Count(), 100001u);
}

// Each row looks up the "<id>_url" line and appends "&p=<page>". An empty or non-numeric page
// reads as 1. A non-numeric id gives categoryId -1 but is still found when its url line exists.
TEST(MakeCategoryPageRequest, ReadsTheCommandTexts) {
  const NameValueList list({"categories_count=2", "0_url=http://site/browse?c=0",
                            "1_url=http://site/browse?c=1", "x_url=http://site/odd"});
  struct Case {
    const char* id;
    const char* page;
    int categoryId;
    int categoryPage;
    const char* address;
  };
  const Case cases[] = {
      {"1", "", 1, 1, "http://site/browse?c=1&p=1"},
      {"0", "3", 0, 3, "http://site/browse?c=0&p=3"},
      {"1", "five", 1, 1, "http://site/browse?c=1&p=1"},
      {"x", "2", -1, 2, "http://site/odd&p=2"},
  };
  for (const Case& c : cases) {
    const auto request = MakeCategoryPageRequest(list, c.id, c.page);
    ASSERT_TRUE(request) << c.id;
    EXPECT_EQ(request->categoryId, c.categoryId) << c.id;
    EXPECT_EQ(request->categoryPage, c.categoryPage) << c.id;
    EXPECT_EQ(request->address, c.address) << c.id;
  }
  // There is no "2_url" line and no "01_url" line, and an empty list has no lines at all, so each
  // of these calls gives no request.
  EXPECT_FALSE(MakeCategoryPageRequest(list, "2", "1"));
  EXPECT_FALSE(MakeCategoryPageRequest(list, "01", "1"));
  EXPECT_FALSE(MakeCategoryPageRequest(NameValueList(), "0", "1"));
}

}  // namespace
}  // namespace tunevale
