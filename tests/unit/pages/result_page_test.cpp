/*
 * Renders result pages with GetHtmlResult into a template that prints one line per suggestion,
 * result and page link, then compares the lines. Rendering also appends SCOUNT and VCOUNT to the
 * record passed in, which is what PlayByIndexRecord later needs. The tests cover entry numbering,
 * value conversions, alternating shades, the pager and a missing template.
 */
#include "pages/result_page.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "util/text.h"

namespace tunevale {
namespace {

using Lines = std::vector<std::string>;

// One line per value, so that a case reads as the page's data.
constexpr const char* kTemplate =
    "top {SC_KEY}|{TOPBANNERINFO}|{BOTTOMBANNERINFO}|{SEARCHCOUNT}|{APP_PATH}\n"
    "<!-- begin block suggest -->"
    "S {ID} {YT_ID} {YT_TITLE}|{YT_TITLE_URL}|{RUN_TIME}|{YT_LONG}|{POPULARITY} {SUGGESTTAB_CLASS}"
    " {APP_PATH}\n<!-- end block suggest -->"
    "<!-- begin block youtube -->"
    "Y {ID} {YT_ID} {YT_TITLE}|{YT_TITLE_URL}|{RUN_TIME}|{YT_LONG}|{POPULARITY} {DOWNLOADTAB_CLASS}"
    "\n<!-- end block youtube -->"
    "<!-- begin block pages -->P {PAGE} {PAGE_ID} [{CURRENTPAGE}]\n<!-- end block pages -->"
    "end\n";

class ResultPageTest : public testing::Test {
 protected:
  // The template lives in a res/ subfolder of the temporary directory.
  ResultPageTest() { test::WriteFile(Template(), kTemplate); }
  std::string Template() const { return dir_.Path("res/result.tpl"); }

  // The rendered lines after the first, which shows the top-level values.
  Lines Render(NameValueList& record) {
    // A failed render is reported here; the first line, which holds the top-level values, is kept
    // in top_ and removed from what is returned.
    const RenderedPage page = GetHtmlResult(record, Template(), "/opt/tunevale");
    EXPECT_TRUE(page.status) << page.status.error;
    Lines lines = SplitLines(page.html);
    top_ = lines.empty() ? "" : lines.front();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  test::TempDir dir_;
  std::string top_;
};

// Entries are numbered 0 and 1 for the suggestions, then 2 to 4 for LIST0 to LIST2; LIST1 repeats
// suggestion s1 and is left out, so number 3 is missing.
TEST_F(ResultPageTest, EntriesAreNumberedAcrossSuggestionsAndLeftOutRepeats) {
  NameValueList record({
      "SEARCHKEY=love",
      "TOPBANNERINFO=<b>top</b>",
      "BOTTOMBANNERINFO=bottom",
      "SEARCHCOUNT= of about <strong>1,230",
      "Suggest0=s0|First & Co|225",
      "Suggest1=s1|Second|6005",
      "LIST0=r0",
      "TITLE0=Rock &amp; Roll",
      "RUNTIME0=3:45",
      "POP0=4.5",
      "LIST1=s1",
      "TITLE1=Second",
      "RUNTIME1=100:05",
      "POP1=5.0",
      "LIST2=r2",
      "TITLE2=<b>Bold</b> 50%",
      "RUNTIME2=<b>0:07</b>",
      "POP2=.3.",
  });
  // Suggestion seconds become a run time (225 gives 03:45, 6005 gives 100:05); a result's seconds
  // come from its tag-stripped run time (0:07 gives 7); "4.5" gives popularity 45 and ".3." gives
  // 3; title URLs lose tags and are escaped twice, so "&" becomes "%2526".
  EXPECT_EQ(Render(record),
            (Lines{
                "S 0 s0 First & Co|First+%2526+Co|03:45|225|50 suggesttab_white /opt/tunevale/",
                "S 1 s1 Second|Second|100:05|6005|50 suggesttab_gray /opt/tunevale/",
                "Y 2 r0 Rock &amp; Roll|Rock+%2526amp%253B+Roll|3:45|225|45 downloadtab_white",
                "Y 4 r2 <b>Bold</b> 50%|Bold+50%2525|<b>0:07</b>|7|3 downloadtab_gray",
                "end",
            }));
  // SEARCHCOUNT keeps only the part from "<strong>" on, and the application path gets a trailing
  // slash.
  EXPECT_EQ(top_, "top love|<b>top</b>|bottom|<strong>1,230|/opt/tunevale/");
  // The 18 given lines come first; SCOUNT=2 and VCOUNT=5 are appended after them.
  const size_t before = 18;
  ASSERT_EQ(record.Count(), before + 2);
  EXPECT_EQ(record.Lines()[before], "SCOUNT=2");
  EXPECT_EQ(record.Lines()[before + 1], "VCOUNT=5");
}

TEST_F(ResultPageTest, ShadesStartWhiteAndOddValuesStandAsTheyAre) {
  // The empty LIST2 ends the list, so LIST3 never shows, and VCOUNT counts only the two results
  // shown.
  NameValueList record({"SEARCHCOUNT=12 videos", "LIST0=a", "LIST1=b", "LIST2=", "LIST3=d"});
  EXPECT_EQ(Render(record),
            (Lines{"Y 0 a |||| downloadtab_white", "Y 1 b |||| downloadtab_gray", "end"}));
  EXPECT_EQ(top_, "top |||12 videos|/opt/tunevale/");
  EXPECT_EQ(record.Value("SCOUNT"), "0");
  EXPECT_EQ(record.Value("VCOUNT"), "2");

  // "abc" as a length shows 00:00 as run time but stays "abc" as YT_LONG, a bare id gives empty
  // fields, and the empty Suggest2 ends the list.
  NameValueList odd({"Suggest0=abc|Song|abc", "Suggest1=def", "Suggest2=", "Suggest3=x|X|1"});
  EXPECT_EQ(Render(odd), (Lines{"S 0 abc Song|Song|00:00|abc|50 suggesttab_white /opt/tunevale/",
                                "S 1 def ||00:00||50 suggesttab_gray /opt/tunevale/", "end"}));
  EXPECT_EQ(odd.Value("VCOUNT"), "2");
}

TEST_F(ResultPageTest, PageLinksFollowTheSitesPager) {
  // The current page after the links: set only where no link instance took it (the last page).
  std::string withLast = kTemplate;
  // Adds {LAST_CURRENTPAGE} to the last line of a copy of the template, replacing the file the
  // fixture wrote.
  withLast.replace(withLast.rfind("end\n"), 4, "end{LAST_CURRENTPAGE}\n");
  test::WriteFile(Template(), withLast);
  struct Case {
    Lines record;
    Lines expected;
  };
  // Numbered links use their number as PAGE_ID, Previous and Next use the page before or after the
  // current one, and the current page is shown at the first link above it or, failing that, at the
  // end.
  const Case cases[] = {
      {{"CURRENT_PAGE=2", "PAGE0=1", "PAGE1=3", "PAGE2=Next"},
       {"P 1 1 []", "P 3 3 [2]", "P Next 3 []", "end"}},
      {{"PAGE0=Previous", "PAGE1=Next"}, {"P Previous 0 []", "P Next 1 []", "end"}},
      {{"CURRENT_PAGE=x", "PAGE0=Previous", "PAGE1=1", "PAGE2=next"},
       {"P Previous 0 []", "P 1 1 [x]", "P next next []", "end"}},
      {{"CURRENT_PAGE=4", "PAGE0=Previous", "PAGE1=3"}, {"P Previous 3 []", "P 3 3 []", "end4"}},
      {{"CURRENT_PAGE=3", "PAGE0=Previous", "PAGE1=1", "PAGE2=2"},
       {"P Previous 2 []", "P 1 1 []", "P 2 2 []", "end3"}},
      // Without a pager, or with no number to show, nothing.
      {{"CURRENT_PAGE=1"}, {"end"}},
      {{"CURRENT_PAGE=x", "PAGE0=Previous"}, {"P Previous 0 []", "end"}},
  };
  for (const Case& c : cases) {
    NameValueList record(c.record);
    // The first record line labels a failing case.
    EXPECT_EQ(Render(record), c.expected) << c.record.front();
  }
}

// A missing template fails with its file name in the error, and the record gets no SCOUNT or
// VCOUNT.
TEST_F(ResultPageTest, AMissingTemplateFailsAndLeavesTheRecordAlone) {
  NameValueList record({"LIST0=a"});
  const RenderedPage page = GetHtmlResult(record, dir_.Path("res/none.tpl"), "/opt/tunevale/");
  EXPECT_FALSE(page.status);
  EXPECT_NE(page.status.error.find("none.tpl"), std::string::npos) << page.status.error;
  EXPECT_TRUE(page.html.empty());
  EXPECT_EQ(record.Count(), 1u);
}

}  // namespace
}  // namespace tunevale
