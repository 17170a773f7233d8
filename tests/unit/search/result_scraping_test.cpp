/*
 * Tests ResultPatterns and ScrapeResultPage. ReadResultPatterns picks each regular expression from
 * the answer, then the "const" section of const.dat, then a built-in fallback. ScrapeResultPage
 * runs every expression over the whole page and appends one line per match to the record, grouped
 * by key in a fixed order. The scraped values are kept undecoded. A pattern that fails to compile
 * leaves the record unchanged, and a scrape cut short keeps only whole entries.
 */
#include "search/result_scraping.h"

#include <gtest/gtest.h>

#include "config/config_keys.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::TempDir;
using test::WriteFile;

// The built-in expressions, as a settings store without constants gives them.
ResultPatterns BuiltInPatterns() {
  // Neither an empty answer nor a program folder without const.dat supplies an expression, so
  // every field takes its built-in fallback.
  TempDir dir;
  return ReadResultPatterns(NameValueList(), TSettings({dir.Path("program"), dir.Path("u"), ""}));
}

// Builds one result in the layout the built-in expressions expect: the id link inside the wrapper,
// the title link with the track onclick, the runtime div and the rating image.
std::string Entry(const std::string& id, const std::string& title, const std::string& time,
                  const std::string& rating) {
  return "<div class=\"v120WrapperInner\"><a href=\"/watch?v=" + id +
         "\"><img src=\"/t.jpg\"></a></div>\n"
         "<a href=\"/watch?v=" +
         id + "\" onclick=\"track('VidVert');\">" + title +
         "</a>\n"
         "<div class=\"runtime\">" +
         time +
         "</div>\n"
         "<img class=\"ratingVS ratingVS-" +
         rating + "\" alt=\"x\">\n";
}

// Holds a search query, a result count, two entries and a pager with one current page.
const std::string kPage =
    "<span  class=\"search-query\">&ldquo;love &amp; rain&rdquo;</span>\n"
    "<strong>1 - 20</strong> of about <strong>1,230</strong>\n" +
    Entry("id-first___", "Rock &amp; Roll", "3:45", "4.5") +
    Entry("id_second__", "<b>Bold</b> Song", "10:02", "3.0") +
    "<a href=\"?p=1\" class=\"pagerNotCurrent\">Previous</a>\n"
    "<a href=\"?p=1\" class=\"pagerNotCurrent\">1</a>\n"
    "<span class=\"pagerCurrent\">2</span>\n"
    "<a href=\"?p=3\" class=\"pagerNotCurrent\">3</a>\n"
    "<a href=\"?p=3\" class=\"pagerNotCurrent\">Next</a>\n";

TEST(ScrapeResultPage, AppendsEveryKeyInOrderAfterTheAnswer) {
  NameValueList record({"SearchKeyURL=http://site/results?q=love", "Suggest0=x|X|1"});
  // The existing lines stay first. Scraped lines follow grouped by key, each group in page order.
  // SEARCHCOUNT shows that the built-in count expression takes raw markup between the two strong
  // tags.
  ASSERT_TRUE(ScrapeResultPage(kPage, BuiltInPatterns(), record));
  const std::vector<std::string> expected = {
      "SearchKeyURL=http://site/results?q=love",
      "Suggest0=x|X|1",
      "SEARCHKEY=love &amp; rain",
      "SEARCHCOUNT= of about <strong>1,230",
      "LIST0=id-first___",
      "LIST1=id_second__",
      "TITLE0=Rock &amp; Roll",
      "TITLE1=<b>Bold</b> Song",
      "RUNTIME0=3:45",
      "RUNTIME1=10:02",
      "POP0=4.5",
      "POP1=3.0",
      "CURRENT_PAGE=2",
      "PAGE0=Previous",
      "PAGE1=1",
      "PAGE2=3",
      "PAGE3=Next",
  };
  EXPECT_EQ(record.Lines(), expected);
}

TEST(ScrapeResultPage, GreedyGroupsSpanToTheLastMarkerOfTheLine) {
  // Two entries on one line: each default expression takes the longest text on that line.
  std::string page =
      Entry("aaaaaaaaaaa", "One", "1:00", "1.0") + Entry("bbbbbbbbbbb", "Two", "2:00", "2.0");
  // Removing every newline puts both entries on one line, so each greedy group runs to the last
  // marker it can reach.
  std::erase(page, '\n');
  NameValueList record;
  ASSERT_TRUE(ScrapeResultPage(page, BuiltInPatterns(), record));
  EXPECT_EQ(record.Value("RUNTIME0"),
            "1:00</div><img class=\"ratingVS ratingVS-1.0\" alt=\"x\">"
            "<div class=\"v120WrapperInner\"><a href=\"/watch?v="
            "bbbbbbbbbbb\"><img src=\"/t.jpg\"></a></div><a href=\""
            "/watch?v=bbbbbbbbbbb\" onclick=\"track('VidVert');\">Two"
            "</a><div class=\"runtime\">2:00");
  // The greedy first match consumed the second runtime, so RUNTIME1 is empty.
  EXPECT_EQ(record.Value("RUNTIME1"), "");
  EXPECT_EQ(record.Value("LIST0").substr(0, 11), "aaaaaaaaaaa");
}

TEST(ScrapeResultPage, ListsThatDoNotPairUpAreKeptAsFound) {
  // A page of another layout: fewer titles than ids; entries pair only by their index.
  const std::string page = Entry("aaaaaaaaaaa", "One", "1:00", "1.0") +
                           "<div class=\"v120WrapperInner\"><a href=\"/watch?v=ccccccccccc\">"
                           "<img src=\"/t.jpg\"></a></div>\n";
  NameValueList record;
  // Each key's matches are listed independently, so the second id gets LIST1 with no TITLE1. Keys
  // whose expressions find nothing, such as SEARCHKEY and CURRENT_PAGE, add no line.
  ASSERT_TRUE(ScrapeResultPage(page, BuiltInPatterns(), record));
  EXPECT_EQ(record.Value("LIST1"), "ccccccccccc");
  EXPECT_EQ(record.Value("TITLE1"), "");
  EXPECT_FALSE(record.IndexOfName("TITLE1"));
  EXPECT_FALSE(record.IndexOfName("SEARCHKEY"));
  EXPECT_FALSE(record.IndexOfName("CURRENT_PAGE"));
}

TEST(ScrapeResultPage, EmptyMatchesDoNotCount) {
  ResultPatterns patterns = BuiltInPatterns();
  patterns.list = "id=(\\w*)";
  patterns.searchKey = "x*";
  NameValueList record;
  // The "id=" expression has three matches, two of them with empty groups. The "x*" expression
  // matches only the empty text, so no SEARCHKEY line is added.
  ASSERT_TRUE(ScrapeResultPage("id= id=ab id=", patterns, record));
  // "id=" with an empty group is a match of three characters; only "x*" matches emptily.
  EXPECT_EQ(record.Lines(), (std::vector<std::string>{"LIST0=", "LIST1=ab", "LIST2="}));
}

// A title expression that runs out of matching steps on a hostile line halfway down the page
// would leave the entries after it without titles; they are left out and the record says so.
TEST(ScrapeResultPage, AScrapeCutShortKeepsOnlyWholeEntries) {
  std::string page;
  for (int i = 0; i < 6; ++i) {
    if (i == 3) {
      // About 210,000 copies of the title marker, roughly 2.5 MB, on one line before entry 3.
      for (size_t n = 0; n < (2u << 20); n += 10) page += "VidVert');\">";
      page += "\n";
    }
    page +=
        Entry("id" + std::to_string(i) + "_______", "Title " + std::to_string(i), "1:00", "4.0");
  }
  NameValueList record;
  ASSERT_TRUE(ScrapeResultPage(page, BuiltInPatterns(), record));
  // The cut-short marker holds 3, the number of whole entries kept. Entries 0 to 2 stay complete.
  EXPECT_EQ(record.Value(kCutShortName), "3");
  EXPECT_EQ(record.Value("LIST2"), "id2_______");
  EXPECT_EQ(record.Value("TITLE2"), "Title 2");
  for (const char* name : {"LIST3", "TITLE3", "RUNTIME3", "POP3"}) {
    EXPECT_FALSE(record.IndexOfName(name)) << name;
  }

  NameValueList whole;
  ASSERT_TRUE(ScrapeResultPage(kPage, BuiltInPatterns(), whole));
  // A normal page adds no cut-short line.
  EXPECT_FALSE(whole.IndexOfName(kCutShortName));
}

TEST(ScrapeResultPage, AnExpressionThatDoesNotCompileChangesNothing) {
  ResultPatterns patterns = BuiltInPatterns();
  // The unclosed group makes the runtime expression fail to compile.
  patterns.runtime = "<div class=\"runtime\">(.*</div>";
  NameValueList record({"Page=2"});
  const Status status = ScrapeResultPage(kPage, patterns, record);
  EXPECT_FALSE(status);
  // The error names the setting key of the failing expression, and the record keeps only its
  // original line.
  EXPECT_NE(status.error.find("Pattern.runtime"), std::string::npos) << status.error;
  EXPECT_EQ(record.Lines(), std::vector<std::string>{"Page=2"});
}

TEST(ScrapeResultPage, BinaryAndHugePagesAreReadAsBytes) {
  std::string page = kPage;
  // A NUL, a carriage return and bytes that are not valid UTF-8 go just before the first runtime
  // div, so RUNTIME0 still reads 3:45.
  page.insert(page.find("<div class=\"runtime\">3:45"), std::string("\0\xff\xfe\r\x80", 5));
  // 6 MiB of NUL bytes lie between the page and a third entry that must still be found.
  page.append(6u << 20, '\0');
  page += Entry("zzzzzzzzzzz", "Last", "0:01", "5.0");
  NameValueList record;
  ASSERT_TRUE(ScrapeResultPage(page, BuiltInPatterns(), record));
  EXPECT_EQ(record.Value("LIST2"), "zzzzzzzzzzz");
  EXPECT_EQ(record.Value("TITLE2"), "Last");
  EXPECT_EQ(record.Value("RUNTIME0"), "3:45");
}

TEST(ReadResultPatterns, AnswerThenConstantsThenBuiltIn) {
  TempDir dir;
  WriteFile(dir.Path("program/const.dat"),
            "[const]\nPattern.title=from-constants (.*)\nPattern.runtime=\n");
  const TSettings settings({dir.Path("program"), dir.Path("u"), ""});
  const NameValueList answer(
      {"pattern.LIST=from-answer (.*)", "Pattern.title=", "Pattern.list=shadowed"});
  // The answer name matches without case, and the first "list" line wins over
  // "Pattern.list=shadowed". The empty "Pattern.title=" in the answer falls through to the
  // constant.
  const ResultPatterns patterns = ReadResultPatterns(answer, settings);
  EXPECT_EQ(patterns.list, "from-answer (.*)");
  EXPECT_EQ(patterns.title, "from-constants (.*)");
  // An empty constant is a constant: it stands.
  EXPECT_EQ(patterns.runtime, "");
  EXPECT_EQ(patterns.popularity, key::PatternPopularity.fallback);
  EXPECT_EQ(patterns.searchKey, key::PatternSearchKey.fallback);
  EXPECT_EQ(patterns.pages, key::PatternPages.fallback);
}

}  // namespace
}  // namespace tunevale
