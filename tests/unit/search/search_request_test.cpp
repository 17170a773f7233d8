/*
 * Tests the search flow helpers. BuildSearchUrl fills a URL template. NextSearchStep chooses what
 * to do with an answer record. IsResultAnswer decides whether an answer holds results.
 * SearchRetryDelay sets the spacing of retries. The advanced-search helpers build a keyword from
 * form fields.
 */
#include "search/search_request.h"

#include <gtest/gtest.h>

#include "search/search_keyword.h"

namespace tunevale {
namespace {

// %SC_KEY% becomes the form-encoded keyword and %PAGE% the page number, each replaced wherever it
// occurs. The extra parameters are then appended, even to an empty template.
TEST(BuildSearchUrl, FillsThePlaceholdersThenAppendsTheParameters) {
  struct Case {
    const char* tmpl;
    std::string keyword;
    int page;
    const char* expected;
  };
  const Case cases[] = {
      {"http://s/search?SC_KEY=%SC_KEY%&PAGE=%PAGE%", "a b&c", 1,
       "http://s/search?SC_KEY=a+b%26c&PAGE=1&LANG=English"},
      {"http://s/?k=%SC_KEY%&p=%PAGE%", "Zo\xC3\xAB 100%", 0,
       "http://s/?k=Zo%C3%AB+100%25&p=0&LANG=English"},
      // Every occurrence, with the exact letter case only; a keyword never becomes a page.
      {"%SC_KEY%/%SC_KEY%/%sc_key%/%PAGE%%PAGE%", "%PAGE%", 12,
       "%25PAGE%25/%25PAGE%25/%sc_key%/1212&LANG=English"},
      {"", "x", 1, "&LANG=English"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildSearchUrl(c.tmpl, c.keyword, c.page, "&LANG=English"), c.expected) << c.tmpl;
  }
}

TEST(NextSearchStep, RedirectThenResultPageThenTheAnswerItself) {
  struct Case {
    std::vector<std::string> answer;
    SearchAnswerKind kind;
    const char* address;
  };
  // A non-empty RedirectURL wins. Otherwise SearchKeyURL, whose name matches without case, is
  // fetched, with "&page=N" added only when Page is non-empty. Anything else is rendered as it
  // stands.
  const Case cases[] = {
      {{"SearchKeyURL=http://v/results?q=a", "RedirectURL=http://news/"},
       SearchAnswerKind::kShowPage,
       "http://news/"},
      {{"searchkeyurl=http://v/results?q=a", "Page=3"},
       SearchAnswerKind::kFetchResultPage,
       "http://v/results?q=a&page=3"},
      {{"SearchKeyURL=http://v/results?q=a", "Page="},
       SearchAnswerKind::kFetchResultPage,
       "http://v/results?q=a"},
      {{"RedirectURL=", "LIST0=abc"}, SearchAnswerKind::kRenderAnswer, ""},
      {{}, SearchAnswerKind::kRenderAnswer, ""},
  };
  for (const Case& c : cases) {
    const SearchAnswerStep step = NextSearchStep(NameValueList(c.answer));
    EXPECT_EQ(step.kind, c.kind) << c.address;
    EXPECT_EQ(step.address, c.address);
  }
}

TEST(IsResultAnswer, NeedsAKeywordAnEntryOrASuggestion) {
  struct Case {
    std::vector<std::string> answer;
    bool results;
  };
  // Any one non-empty value among SEARCHKEY, LIST0 or Suggest0 is enough; "SEARCHCOUNT=0" alone
  // does not decide. Empty values do not count.
  const Case cases[] = {
      {{"SEARCHKEY=love", "SEARCHCOUNT=0"}, true},
      {{"LIST0=abc"}, true},
      {{"Suggest0=abc|Title|200"}, true},
      {{"<html><body>Service Unavailable</body></html>"}, false},
      {{"SEARCHKEY=", "LIST0="}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsResultAnswer(NameValueList(c.answer)), c.results)
        << (c.answer.empty() ? "" : c.answer[0]);
  }
}

TEST(SearchRetryDelay, GrowsAndEnds) {
  using std::chrono::milliseconds;
  // Attempt 0 and attempts from 5 up give no delay. Attempts 1, 2 and 4 give 500, 1000 and 4000
  // ms, doubling from 500 ms per attempt.
  EXPECT_FALSE(SearchRetryDelay(0));
  EXPECT_EQ(SearchRetryDelay(1), milliseconds(500));
  EXPECT_EQ(SearchRetryDelay(2), milliseconds(1000));
  EXPECT_EQ(SearchRetryDelay(4), milliseconds(4000));
  EXPECT_FALSE(SearchRetryDelay(5));
  EXPECT_FALSE(SearchRetryDelay(1000));
}

TEST(SearchKeyword, TheAdvancedPrefixIsRemovedAndTrailingBlanksKept) {
  // Only the uppercase prefix is removed, every occurrence of it, and trailing blanks are kept.
  EXPECT_EQ(RemoveAdvancedSearchPrefix("ADVANCE SEARCH: alpha beta "), "alpha beta ");
  EXPECT_EQ(RemoveAdvancedSearchPrefix("advance search: x"), "advance search: x");
  EXPECT_EQ(RemoveAdvancedSearchPrefix("a ADVANCE SEARCH: b ADVANCE SEARCH: "), "a b ");
}

TEST(SearchKeyword, AdvancedFieldsComposeAKeywordEndingInABlank) {
  struct Case {
    AdvancedSearchFields fields;
    bool empty;
    const char* keyword;
  };
  // Non-empty text fields and the edition text are joined, each followed by a blank. Edition index
  // 0 contributes nothing, and the fields count as empty when no part remains.
  const Case cases[] = {
      {{"", "", "", 3, "remix edition"}, false, "remix edition "},
      {{"Ada", "", "Night Drive", 0, "search all editions"}, false, "Ada Night Drive "},
      {{"A", "T", "B", 1, "live edtion"}, false, "A T B live edtion "},
      {{"", "", "", 0, "search all editions"}, true, ""},
      {{"", "", "", -1, ""}, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAdvancedSearchEmpty(c.fields), c.empty) << c.keyword;
    EXPECT_EQ(ComposeAdvancedKeyword(c.fields), c.keyword);
  }
}

}  // namespace
}  // namespace tunevale
