/*
 * Renders category and keyword pages from NameValueList answers into small templates in a
 * temporary folder and compares the output line by line. The templates print one line per block
 * instance, so each expected line shows exactly the values filled into that instance. The tests
 * cover name decoding, the placement of the "More & Other" entry, bounded counts, page links and
 * failures.
 */
#include "pages/category_pages.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "util/text.h"

namespace tunevale {
namespace {

using Lines = std::vector<std::string>;

// The lines of a rendered page; the templates end on a block marker, whose own line break
// leaves an empty last line.
Lines PageLines(const RenderedPage& page) {
  // A failed render is reported here, and the lines are still returned so the caller's comparison
  // shows what came out.
  EXPECT_TRUE(page.status) << page.status.error;
  Lines lines = SplitLines(page.html);
  // Drops only the one empty line left by the template's closing block marker.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class CategoryPagesTest : public testing::Test {
 protected:
  CategoryPagesTest() {
    // One line per category: its number, name and the application path.
    test::WriteFile(dir_.Path("category.tpl"),
                    "<!-- begin block categories -->{ID} {CATEGORY_NAME} {APP_PATH}\n"
                    "<!-- end block categories -->");
    // Keyword lines first, then one line per page link.
    test::WriteFile(dir_.Path("keywords.tpl"),
                    "<!-- begin block keywords -->K {KEYWORD}\n<!-- end block keywords -->"
                    "<!-- begin block pages -->{PAGE}\n<!-- end block pages -->");
  }
  // "/opt/tv" is passed without a trailing slash; the expected lines show one added.
  Lines Categories(const Lines& list) {
    return PageLines(
        GetCategoryResultHtml(NameValueList(list), dir_.Path("category.tpl"), "/opt/tv"));
  }
  Lines Keywords(const Lines& list, int categoryId, int categoryPage) {
    return PageLines(GetKeywordResultHtml(NameValueList(list), categoryId, categoryPage,
                                          dir_.Path("keywords.tpl")));
  }

  test::TempDir dir_;
};

// A "More/Other" entry moves to the end keeping its own number 1; names are decoded and a literal
// "/" shows as " & ".
TEST_F(CategoryPagesTest, MoreAndOtherComesLastWithItsOwnNumber) {
  EXPECT_EQ(
      Categories({"categories_count=3", "0_name=Pop", "1_name=More/Other", "2_name=Rock%20Music"}),
      (Lines{"0 Pop /opt/tv/", "2 Rock Music /opt/tv/", "1 More & Other /opt/tv/"}));
  // Without such an entry one is still appended, numbered 0.
  EXPECT_EQ(Categories({"categories_count=2", "0_name=Pop", "1_name=Rock"}),
            (Lines{"0 Pop /opt/tv/", "1 Rock /opt/tv/", "0 More & Other /opt/tv/"}));
  // An encoded %2F stays a slash while the literal "/" in "Hip+Hop/Rap" turns into " & ".
  EXPECT_EQ(
      Categories({"categories_count=2", "0_name=R%26B+%2F+Soul", "1_name=Hip+Hop/Rap"}),
      (Lines{"0 R&B / Soul /opt/tv/", "1 Hip Hop & Rap /opt/tv/", "0 More & Other /opt/tv/"}));
}

// A count that is no number or is negative gives no categories, only the appended entry.
TEST_F(CategoryPagesTest, CountsThatAreOffStayBounded) {
  EXPECT_EQ(Categories({"categories_count=x", "0_name=Pop"}), (Lines{"0 More & Other /opt/tv/"}));
  EXPECT_EQ(Categories({"categories_count=-3"}), (Lines{"0 More & Other /opt/tv/"}));
  // A count beyond what the answer holds cannot make the page endless.
  EXPECT_EQ(Categories({"categories_count=2000000000", "0_name=Pop"}),
            (Lines{"0 Pop /opt/tv/", "1  /opt/tv/", "0 More & Other /opt/tv/"}));
}

// One name with a broken escape fails the whole page, and the error quotes the offending text.
TEST_F(CategoryPagesTest, ABrokenNameFailsTheRendering) {
  const RenderedPage page =
      GetCategoryResultHtml(NameValueList({"categories_count=2", "0_name=Pop", "1_name=50%"}),
                            dir_.Path("category.tpl"), "/opt/tv");
  EXPECT_FALSE(page.status);
  EXPECT_NE(page.status.error.find("50%"), std::string::npos) << page.status.error;
  EXPECT_TRUE(page.html.empty());
}

// KEYWORD_COUNT limits the list to two entries so KEYWORD_2 is ignored, "&amp;" passes through
// untouched, and page 1 is shown in bold followed by links to pages 2 to 5.
TEST_F(CategoryPagesTest, KeywordListShowsTheCountAndFiveProgramPageLinks) {
  EXPECT_EQ(
      Keywords({"KEYWORD_0=One &amp; Two", "KEYWORD_1=Three", "KEYWORD_2=Stale", "KEYWORD_COUNT=2"},
               4, 1),
      (Lines{
          "K One &amp; Two",
          "K Three",
          "<b>1</b>",
          "<a href=\"xmd:ACTION=Categories&CATEGORYID=4&CATEGORYPAGE=2\">2</a>",
          "<a href=\"xmd:ACTION=Categories&CATEGORYID=4&CATEGORYPAGE=3\">3</a>",
          "<a href=\"xmd:ACTION=Categories&CATEGORYID=4&CATEGORYPAGE=4\">4</a>",
          "<a href=\"xmd:ACTION=Categories&CATEGORYID=4&CATEGORYPAGE=5\">5</a>",
      }));
  // No keywords, and on page 7 the five links stay pages 1 to 5, none in bold.
  const Lines none = Keywords({"KEYWORD_COUNT=0", "KEYWORD_0=Stale"}, -1, 7);
  ASSERT_EQ(none.size(), 5u);
  EXPECT_EQ(none[4], "<a href=\"xmd:ACTION=Categories&CATEGORYID=-1&CATEGORYPAGE=5\">5</a>");
  // On page 5 the last of the five is the bold one.
  EXPECT_EQ(Keywords({"KEYWORD_COUNT=1000000000"}, 0, 5).back(), "<b>5</b>");
}

TEST_F(CategoryPagesTest, MissingTemplatesFail) {
  EXPECT_FALSE(GetCategoryResultHtml(NameValueList(), dir_.Path("none.tpl"), "/").status);
  EXPECT_FALSE(GetKeywordResultHtml(NameValueList(), 0, 1, dir_.Path("none.tpl")).status);
}

}  // namespace
}  // namespace tunevale
