// Whole searches against tunevale-site: the service answer, the result page, scraping,
// rendering with the shipped templates, and the page commands the rendered links carry.

#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

#include "config/config_keys.h"
#include "config/ini_file.h"
#include "config/key_access.h"
#include "i18n/query_params.h"
#include "pages/category_pages.h"
#include "pages/page_command.h"
#include "pages/play_by_index.h"
#include "pages/result_page.h"
#include "search/category_keywords.h"
#include "search/category_page_request.h"
#include "search/result_scraping.h"
#include "search/result_values.h"
#include "search/search_keyword.h"
#include "search/search_request.h"
#include "search/suggestions.h"
#include "support/child_process.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/name_value_index.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {
namespace {

// The shipped templates are read below this directory, which the build supplies as
// TUNEVALE_DATA_DIR; Search and the category tests render with files under its res folder.
const std::string kData = TUNEVALE_DATA_DIR;

// Turns each pair of hex digits back into one byte, so "6c6f" becomes "lo"; the i + 1 < size test
// drops a lone trailing digit.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// What a browser makes of a rendered page, read by Python's HTML parser (not ours): the
// links with their addresses and song names as the page's script sees them, and the rows.
struct ParsedPage {
  std::vector<std::string> links;     // href of every <a>, character references decoded
  std::vector<std::string> keywords;  // data-keyword of the links that carry one
  std::vector<std::string> rows;      // id of every <li class="entry ...">
};

// Writes the page to a temporary file and runs Python's html.parser over it. Python prints one
// line per hit: a tag letter, a space and the value's UTF-8 bytes in hex. Hex keeps a value that
// holds a newline from splitting across lines. A nonzero exit records a failure, but whatever
// lines were printed are still read.
ParsedPage ParseHtml(const std::string& html) {
  test::TempDir dir;
  test::WriteFile(dir.Path("page.html"), html);
  const test::RunResult result =
      test::RunToEnd({"python3", "-c",
                      "import sys\n"
                      "from html.parser import HTMLParser\n"
                      "class P(HTMLParser):\n"
                      "    def handle_starttag(self, tag, attrs):\n"
                      "        a = dict(attrs)\n"
                      "        if tag == 'a' and 'href' in a:\n"
                      "            print('A', a['href'].encode().hex())\n"
                      "        if tag == 'a' and 'data-keyword' in a:\n"
                      "            print('K', a['data-keyword'].encode().hex())\n"
                      "        if tag == 'li' and 'entry' in (a.get('class') or '').split():\n"
                      "            print('L', a['id'].encode().hex())\n"
                      "P().feed(open(sys.argv[1], encoding='utf-8').read())\n",
                      dir.Path("page.html")});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  ParsedPage page;
  for (const std::string& line : SplitLines(result.stdoutText)) {
    // substr(2) skips the letter and its space, leaving only the hex digits.
    const std::string value = FromHex(line.substr(2));
    if (line[0] == 'A') page.links.push_back(value);
    if (line[0] == 'K') page.keywords.push_back(value);
    if (line[0] == 'L') page.rows.push_back(value);
  }
  return page;
}

// Keeps the page commands for one action, in page order. The "&" after the action name stops a
// longer action that merely begins with the same letters from matching.
std::vector<std::string> LinksOf(const ParsedPage& page, std::string_view action) {
  std::vector<std::string> links;
  for (const std::string& link : page.links) {
    if (StartsWithText(link, "xmd:ACTION=" + std::string(action) + "&")) links.push_back(link);
  }
  return links;
}

// Each test gets its own site process and its own settings in a fresh temporary directory. The
// constructor loads the site's const.dat into those settings, so every service address, the search
// URL included, points at this site.
class SearchFlowTest : public testing::Test {
 protected:
  // Members are built in declaration order, so site_ and dir_ exist before settings_ takes dir_'s
  // paths and before the body fetches const.dat from site_.
  SearchFlowTest() : settings_({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")}) {
    settings_.SetSiteConstants(IniFile::Parse(Get(site_.Base() + "/const.dat")));
    queryParams_ = BuildQueryParams(settings_, CurrentSystemIdentity(settings_));
  }

  // Sends only the path and query of an address on this site. URL encoding is off, so an address
  // that is already encoded is sent unchanged. No answer gives an empty body; any answer other
  // than 200 records a failure and returns its body anyway.
  std::string Get(const std::string& address) {
    EXPECT_TRUE(StartsWithText(address, site_.Base() + "/")) << address;
    httplib::Client client(site_.Base());
    client.set_read_timeout(30, 0);
    client.set_url_encode(false);
    const auto result = client.Get(address.substr(site_.Base().size()));
    EXPECT_TRUE(result) << address;
    if (!result) return std::string();
    EXPECT_EQ(result->status, 200) << address;
    return result->body;
  }

  // The search as the program runs it, up to the rendered page; the step taken is kept.
  NameValueList Search(const std::string& keyword, int page) {
    // Builds the address from the settings' search URL, the keyword, the page and the query
    // parameters, then reads the service answer into name=value lines.
    const std::string address =
        BuildSearchUrl(Read(settings_, key::URLSearchURL), keyword, page, queryParams_);
    NameValueList record(SplitLines(Get(address)));
    step_ = NextSearchStep(record);
    // A redirect answer is neither scraped nor rendered, so html_ keeps whatever the previous
    // search left in it.
    if (step_.kind == SearchAnswerKind::kShowPage) return record;
    if (step_.kind == SearchAnswerKind::kFetchResultPage) {
      // The scraped values are written into record, using patterns read from the answer and the
      // settings. A direct answer skips this step and is rendered as it came.
      const Status scraped =
          ScrapeResultPage(Get(step_.address), ReadResultPatterns(record, settings_), record);
      EXPECT_TRUE(scraped) << scraped.error;
    }
    const RenderedPage rendered = GetHtmlResult(record, kData + "/res/result.tpl", kData);
    EXPECT_TRUE(rendered.status) << rendered.status.error;
    html_ = rendered.html;
    return record;
  }

  // The rows the page must show: every suggestion, then every result entry that does not
  // repeat one, by entry number.
  static std::vector<std::string> ExpectedRows(const NameValueList& record) {
    // Entry numbers run through the suggestions first and then the results. A result whose id
    // CheckVIDExists already finds in the record is left out but still uses up its number. With 3
    // suggestions and 5 results where LIST1 repeats a suggestion, the rows are entry0 to entry2,
    // entry3, entry5, entry6 and entry7.
    const NameValueIndex index(record);
    const auto suggestions = ReadSuggestions(index);
    std::vector<std::string> rows;
    int entry = 0;
    for (size_t i = 0; i < suggestions.size(); ++i)
      rows.push_back("entry" + std::to_string(entry++));
    // The loop ends at the first empty LIST item.
    for (size_t n = 0; !index.Item("LIST", n).empty(); ++n, ++entry) {
      if (!CheckVIDExists(index.Item("LIST", n), record)) {
        rows.push_back("entry" + std::to_string(entry));
      }
    }
    return rows;
  }

  // Counts prefix0, prefix1 and so on up to the first empty value, so a gap ends the count. With
  // LIST0 to LIST19 present, the count is 20.
  size_t Count(const NameValueList& record, std::string_view prefix) {
    size_t count = 0;
    while (!record.Value(std::string(prefix) + std::to_string(count)).empty()) ++count;
    return count;
  }

  test::SiteProcess site_;
  test::TempDir dir_;
  TSettings settings_;
  std::string queryParams_;
  SearchAnswerStep step_;
  // The rendered page of the last search that was rendered, read back by the tests through
  // ParseHtml.
  std::string html_;
};

TEST_F(SearchFlowTest, ASimpleSearchBecomesAPageOfCommands) {
  // "love" takes the result-page path: the answer names a page to fetch and scrape. That page
  // yields one TITLE, RUNTIME and POP for each LIST id, and the answer carries 3 suggestions.
  NameValueList record = Search("love", 1);
  ASSERT_EQ(step_.kind, SearchAnswerKind::kFetchResultPage);
  EXPECT_TRUE(StartsWithText(step_.address, site_.Base() + "/results?search_query=love&page=1"))
      << step_.address;
  EXPECT_EQ(record.Value("SEARCHKEY"), "love");
  const size_t results = Count(record, "LIST");
  ASSERT_GT(results, 0u);
  EXPECT_EQ(Count(record, "TITLE"), results);
  EXPECT_EQ(Count(record, "RUNTIME"), results);
  EXPECT_EQ(Count(record, "POP"), results);
  const size_t suggestions = Count(record, "Suggest");
  ASSERT_EQ(suggestions, 3u);
  EXPECT_EQ(record.Value("SCOUNT"), "3");
  // VCOUNT counts suggestions and results together, so 3 suggestions and 20 results give 23.
  EXPECT_EQ(record.Value("VCOUNT"), std::to_string(suggestions + results));

  // The suggestions are the best rated hits, so they repeat results: those rows are left out.
  const ParsedPage page = ParseHtml(html_);
  const std::vector<std::string> rows = ExpectedRows(record);
  EXPECT_LT(rows.size(), suggestions + results);
  EXPECT_EQ(page.rows, rows);

  // Every preview link leads to the entry PlayByIndex would preview under that number.
  const std::vector<std::string> plays = LinksOf(page, "Play");
  ASSERT_EQ(plays.size(), rows.size());
  ASSERT_EQ(LinksOf(page, "Download").size(), rows.size());
  for (const std::string& link : plays) {
    // "love" is passed as the current keyword, and each command is expected to carry it as SC_Key.
    const PageCommand command = ParsePageCommand(link, "love");
    ASSERT_EQ(command.record.Action, kActionPlay) << link;
    EXPECT_TRUE(command.cancel);
    // In a preview link, PId is the entry number, the same one PlayByIndexRecord takes.
    const int entry = command.record.PId;
    EXPECT_EQ(command.playIndex, entry);
    const auto play = PlayByIndexRecord(record, entry, false, {});
    ASSERT_TRUE(play) << link;
    EXPECT_EQ(play->PId, entry);
    EXPECT_EQ(play->Id, command.record.Id) << link;
    EXPECT_EQ(play->Long, command.record.Long) << link;
    // A suggestion's title reaches the preview as sent, and the link without its markup.
    if (entry >= 3) {
      EXPECT_EQ(play->Title, command.record.Title) << link;
    }
    // Every entry's length, as the link carries it, is at least 60.
    EXPECT_GE(command.record.Long, 60) << link;
    EXPECT_EQ(command.record.SC_Key, "love");
  }
}

TEST_F(SearchFlowTest, TitlesSurviveTheTripThroughTheLinks) {
  // The catalogue's titles hold "&", quotes, "%", "+" and letters beyond ASCII.
  const NameValueList record = Search("", 1);
  const ParsedPage page = ParseHtml(html_);
  const NameValueIndex index(record);
  const int suggestions = std::stoi(record.Value("SCOUNT"));
  size_t checked = 0;
  for (const std::string& link : LinksOf(page, "Download")) {
    const TUrlInfo command = ParsePageCommand(link, "").record;
    // TITLE items count results only, so with 3 suggestions, entry 5 is read from TITLE2.
    if (command.PId < suggestions) continue;
    const std::string_view title = index.Item("TITLE", command.PId - suggestions);
    // The record holds titles with their HTML character references, and the link must carry the
    // decoded text.
    EXPECT_EQ(command.Title, DecodeHtmlEntities(title)) << link;
    ++checked;
  }
  // At least 15 result titles must have made the round trip.
  EXPECT_GE(checked, 15u);
}

TEST_F(SearchFlowTest, PagesFlipThroughTheSitesPager) {
  // "e" has enough hits for a full first page of 20 and a pager.
  NameValueList first = Search("e", 1);
  EXPECT_EQ(first.Value("CURRENT_PAGE"), "1");
  EXPECT_EQ(Count(first, "LIST"), 20u);
  const std::vector<std::string> flips = LinksOf(ParseHtml(html_), "FlipPage");
  ASSERT_GE(flips.size(), 2u);
  EXPECT_EQ(flips.back(), "xmd:ACTION=FlipPage&PAGE=2");  // "Next"
  EXPECT_NE(html_.find(">Next</a>"), std::string::npos);

  const PageCommand next = ParsePageCommand(flips.back(), "e");
  ASSERT_EQ(next.record.Action, kActionFlipPage);
  // The keyword and page are taken from the parsed command, as the program would follow the link.
  NameValueList second = Search(next.record.SC_Key, next.record.Page);
  EXPECT_EQ(second.Value("CURRENT_PAGE"), "2");
  EXPECT_EQ(Count(second, "LIST"), 20u);
  EXPECT_NE(second.Value("LIST0"), first.Value("LIST0"));
  // On page 2 the pager starts with "Previous", which is why its first FlipPage link leads back to
  // page 1.
  EXPECT_EQ(second.Value("PAGE0"), "Previous");
  const std::vector<std::string> back = LinksOf(ParseHtml(html_), "FlipPage");
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.front(), "xmd:ACTION=FlipPage&PAGE=1");
  // The current page stands in front of the link to the page after it.
  EXPECT_NE(
      html_.find("<span class=\"current\">2</span><a href=\"xmd:ACTION=FlipPage&amp;PAGE=3\">"),
      std::string::npos);
}

TEST_F(SearchFlowTest, AnAdvancedSearchSendsTheComposedKeyword) {
  AdvancedSearchFields fields;
  fields.artist = "Sigur Fjord";
  // The composed keyword keeps a trailing space after the artist, and the site's echoed SEARCHKEY
  // comes back without it.
  const std::string keyword = ComposeAdvancedKeyword(fields);
  EXPECT_EQ(keyword, "Sigur Fjord ");
  const NameValueList record = Search(keyword, 1);
  // The space inside the keyword reaches the site as "+".
  EXPECT_NE(step_.address.find("search_query=Sigur+Fjord"), std::string::npos) << step_.address;
  EXPECT_EQ(record.Value("SEARCHKEY"), "Sigur Fjord");
  EXPECT_GT(Count(record, "LIST"), 0u);
}

TEST_F(SearchFlowTest, RedirectAndDirectAnswers) {
  const NameValueList redirect = Search("news", 1);
  EXPECT_EQ(step_.kind, SearchAnswerKind::kShowPage);
  EXPECT_EQ(step_.address, site_.Base() + "/info/news.html");
  // With no scraping or rendering, the redirect answer never gains an SCOUNT.
  EXPECT_FALSE(redirect.IndexOfName("SCOUNT"));

  const NameValueList direct = Search("direct hits", 1);
  // A direct answer carries its 12 entries itself, so no result page is fetched, and the count
  // appears in the rendered page.
  EXPECT_EQ(step_.kind, SearchAnswerKind::kRenderAnswer);
  EXPECT_EQ(Count(direct, "LIST"), 12u);
  EXPECT_EQ(direct.Value("VCOUNT"), "12");
  const ParsedPage page = ParseHtml(html_);
  EXPECT_EQ(page.rows.size(), 12u);
  EXPECT_NE(html_.find("<span class=\"number\"><strong>12</strong></span>"), std::string::npos);
  EXPECT_NE(html_.find("12 songs found for <b>direct hits</b>"), std::string::npos);
}

TEST_F(SearchFlowTest, ExpressionsOfTheAnswerReadANewLayout) {
  // The answer for "new layout" brings its own patterns for a changed markup. Scraping with them
  // fills all 20 entries, with minute:second run times.
  const NameValueList record = Search("new layout", 0);
  ASSERT_EQ(step_.kind, SearchAnswerKind::kFetchResultPage);
  // Page 0 leaves the answer's "Page" empty: the address is fetched as it is.
  EXPECT_EQ(step_.address.find("&page="), std::string::npos) << step_.address;
  EXPECT_EQ(Count(record, "LIST"), 20u);
  EXPECT_EQ(Count(record, "TITLE"), 20u);
  EXPECT_EQ(Count(record, "RUNTIME"), 20u);
  EXPECT_NE(record.Value("RUNTIME0").find(':'), std::string::npos);
  EXPECT_EQ(record.Value("SEARCHCOUNT"), "300");
  // No pager was matched on that page, so no PAGE0 item exists.
  EXPECT_FALSE(record.IndexOfName("PAGE0"));
  EXPECT_EQ(ParseHtml(html_).rows, ExpectedRows(record));
}

TEST_F(SearchFlowTest, CategoriesLeadToKeywordsAndKeywordsToSearches) {
  // The category list is fetched from the settings' Categories address and rendered with
  // category.tpl. Its links must number categories_count.
  const NameValueList answer(SplitLines(Get(Read(settings_, key::URLCategories))));
  const RenderedPage list = GetCategoryResultHtml(answer, kData + "/res/category.tpl", kData);
  ASSERT_TRUE(list.status) << list.status.error;
  const std::vector<std::string> categories = LinksOf(ParseHtml(list.html), "Categories");
  const int count = std::stoi(answer.Value("categories_count"));
  ASSERT_EQ(categories.size(), static_cast<size_t>(count));
  // "More/Other" is the service's last category and stays last, with its own number.
  EXPECT_EQ(categories.back(), "xmd:ACTION=Categories&CATEGORYID=" + std::to_string(count - 1));
  EXPECT_NE(list.html.find(">Rock & Metal<"), std::string::npos);
  EXPECT_NE(list.html.find(">Hip Hop<"), std::string::npos);

  // This copy gathers the scraped keywords of each category page in turn, and
  // MakeCategoryPageRequest reads the category addresses from it.
  NameValueList categoryList = answer;
  std::set<std::string> seen;
  // The first category is opened twice: with no CATEGORYPAGE, which means page 1, and with
  // CATEGORYPAGE=2.
  for (const char* page : {"", "2"}) {
    std::string link = categories.front();
    if (*page) link += std::string("&CATEGORYPAGE=") + page;
    const PageCommand command = ParsePageCommand(link, "");
    ASSERT_EQ(command.kind, PageCommandKind::kOpenCategoryPage);
    const auto request =
        MakeCategoryPageRequest(categoryList, command.categoryId, command.categoryPage);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->categoryPage, *page ? 2 : 1);
    ASSERT_TRUE(ScrapeCategoryKeywords(Get(request->address), categoryList));
    // Each category page gives 20 keywords, and the rendered keyword list carries 4 Categories
    // links and the current page number in bold.
    EXPECT_EQ(categoryList.Value("KEYWORD_COUNT"), "20");
    const RenderedPage keywords = GetKeywordResultHtml(
        categoryList, request->categoryId, request->categoryPage, kData + "/res/keywordlist.tpl");
    ASSERT_TRUE(keywords.status) << keywords.status.error;
    const ParsedPage parsed = ParseHtml(keywords.html);
    ASSERT_EQ(parsed.keywords.size(), 20u);
    // The first keywords of the two pages must differ, so seen ends with 2 entries.
    seen.insert(parsed.keywords.front());
    EXPECT_EQ(LinksOf(parsed, "Categories").size(), 4u);
    EXPECT_NE(keywords.html.find("<b>" + std::string(*page ? "2" : "1") + "</b>"),
              std::string::npos);

    // The page's script encodes the song name into a Search command; the search finds it.
    const std::string name = parsed.keywords.back();
    // The name is encoded with upper-case hex, as the page's script would encode it. "old" stands
    // for the keyword already current, and the command must replace it with the name.
    const PageCommand search = ParsePageCommand(
        "xmd:ACTION=Search&KEYWORD=" + FormUrlEncode(name, HexDigits::kUpper), "old");
    ASSERT_EQ(search.record.Action, kActionSearch);
    EXPECT_EQ(search.currentKeyword, name);
    const NameValueList found = Search(search.record.SC_Key, 0);
    EXPECT_GT(Count(found, "LIST"), 0u) << name;
  }
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace tunevale
