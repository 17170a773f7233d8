/*
 * Checks the URL helpers: appending a query, three percent-encoders of differing strictness with
 * FormUrlDecode as their inverse, the web-address test, splitting an address into parameters,
 * NameValueList lookups, and the shortened address shown to a user. Encoder rows are also decoded,
 * or encoded a second time, to confirm that the round trip holds.
 */
#include "util/url.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(AppendUrlQuery, JoinsWithTheRightSeparator) {
  struct Case {
    const char* url;
    const char* query;
    const char* expected;
  };
  // The function adds "?" when the URL has no query, and adds "&" unless the URL already ends in
  // "?" or "&". A leading "&" in the query is kept, so "?x" plus "&a=1" gives "?x&&a=1", and an
  // empty URL yields the query alone.
  const Case cases[] = {
      {"", "a=1", "a=1"},
      {"http://h/p", "a=1", "http://h/p?a=1"},
      {"http://h/p?x=2", "a=1", "http://h/p?x=2&a=1"},
      {"http://h/p?", "a=1", "http://h/p?a=1"},
      {"http://h/p?x=2&", "a=1", "http://h/p?x=2&a=1"},
      {"http://h/p", "&a=1", "http://h/p?&a=1"},
      {"http://h/p?x", "&a=1", "http://h/p?x&&a=1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppendUrlQuery(c.url, c.query), c.expected) << c.url << " + " << c.query;
  }
}

TEST(FormUrlEncode, KeepsTheSafeSetAndWritesHexInTheAskedCase) {
  struct Case {
    std::string text;
    const char* upper;
    const char* lower;
  };
  // Space becomes "+" and the listed letters, digits and punctuation stay. Every other byte, NUL
  // and bytes at or above 0x80 included, becomes %XX in the asked case. Decoding the upper-case
  // form restores the text.
  const Case cases[] = {
      {"a b&c", "a+b%26c", "a+b%26c"},
      {"AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_"},
      {"50% /?=+~", "50%25+%2F%3F%3D%2B%7E", "50%25+%2f%3f%3d%2b%7e"},
      {"Zo\xc3\xab", "Zo%C3%AB", "Zo%c3%ab"},
      {std::string("\0\n\x7f\xff", 4), "%00%0A%7F%FF", "%00%0a%7f%ff"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormUrlEncode(c.text, HexDigits::kUpper), c.upper) << c.text;
    EXPECT_EQ(FormUrlEncode(c.text, HexDigits::kLower), c.lower) << c.text;
    EXPECT_EQ(FormUrlDecode(c.upper), c.text);
  }
}

// Values in service addresses: what a language or system name may hold must neither break
// the address nor add parameters of its own.
TEST(EncodeUrlComponent, KeepsOnlyTheUnreservedSet) {
  // Only letters, digits and "-_.~" stay, and a space becomes %20 rather than "+". That way "&",
  // "=", "#", "+" and "%" inside a value cannot start new parameters or a fragment.
  const std::pair<std::string, std::string> cases[] = {
      {"Chinese Simplified", "Chinese%20Simplified"},
      {"Portugu\xC3\xAAs (Brasil)", "Portugu%C3%AAs%20%28Brasil%29"},
      {"a&LANG=b#c+d%e", "a%26LANG%3Db%23c%2Bd%25e"},
      {"6_1_0-18-amd64.x~", "6_1_0-18-amd64.x~"},
      {std::string("\0\r\n", 3), "%00%0D%0A"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(EncodeUrlComponent(text), encoded) << text;
    EXPECT_EQ(FormUrlDecode(encoded), text) << encoded;
  }
}

// Whole addresses from service answers: only what no URL may hold changes.
TEST(EscapeUrlBytes, EscapesWhatAUrlCannotHoldAndKeepsTheRest) {
  // Existing escapes such as "%41", along with "+", "#", "?" and "&", stay. Spaces, control bytes,
  // non-ASCII bytes and the characters "\"<>\\^`{|}" become upper-case %XX. Since "%" itself is
  // never escaped, a second pass leaves the result as it was.
  const std::pair<std::string, std::string> cases[] = {
      {"http://h:8/results?search_query=a b&page=2",
       "http://h:8/results?search_query=a%20b&page=2"},
      {"http://h/r?q=%41+b#frag", "http://h/r?q=%41+b#frag"},
      {"http://h/\xE6\x9D\xB1?x=\"<>\\^`{|}", "http://h/%E6%9D%B1?x=%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {std::string("http://h/a\tb\x7f\0", 14), "http://h/a%09b%7F%00"},
      {"", ""},
  };
  for (const auto& [url, escaped] : cases) {
    EXPECT_EQ(EscapeUrlBytes(url), escaped) << url;
    EXPECT_EQ(EscapeUrlBytes(escaped), escaped) << "a second pass changes nothing";
  }
}

TEST(IsWebAddress, OnlyHttpAndHttpsInAnyCase) {
  for (const char* yes : {"http://h/", "HTTPS://h", "Http://"})
    EXPECT_TRUE(IsWebAddress(yes)) << yes;
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "xmd:ACTION=Search",
                         "http:/h", " http://h", "ftp://h", ""}) {
    EXPECT_FALSE(IsWebAddress(no)) << no;
  }
}

TEST(FormUrlDecode, DecodesPlusPercentAndRefusesBrokenEscapes) {
  // "%%" decodes to one "%". A "%" not followed by two hex digits makes the whole decode fail
  // instead of passing through.
  EXPECT_EQ(FormUrlDecode("a+b%20c%2Fd%e4"), std::string("a b c/d\xE4"));
  EXPECT_EQ(FormUrlDecode("100%%"), "100%");
  EXPECT_FALSE(FormUrlDecode("bad%2"));
  EXPECT_FALSE(FormUrlDecode("bad%zz"));
  EXPECT_FALSE(FormUrlDecode("%"));
}

TEST(ParseUrlParams, DecodedParametersAreSetByName) {
  NameValueList params;
  // With decoding on, only the part after "?" is read, and names match without case.
  ParseUrlParams("xmd:Search?KEYWORD=a+b&PAGE=2", params, true);
  EXPECT_EQ(params.Value("keyword"), "a b");
  EXPECT_EQ(params.Value("PAGE"), "2");
  EXPECT_EQ(params.Count(), 2u);
}

TEST(ParseUrlParams, RawItemsKeepOrderAndDuplicates) {
  NameValueList raw;
  ParseUrlParams("xmd:Play", raw, false);
  // Without decoding, an address with no "?" yields its text after the colon as one item. Items
  // keep their order, their duplicates, items without "=", and escapes that do not decode.
  EXPECT_EQ(raw.Lines(), (std::vector<std::string>{"Play"}));

  NameValueList items;
  ParseUrlParams("http://h/x?A=1&A=2&B&C=%zz", items, false);
  EXPECT_EQ(items.Lines(), (std::vector<std::string>{"A=1", "A=2", "B", "C=%zz"}));
}

TEST(ParseUrlParams, DecodingReplacesRemovesAndSkips) {
  NameValueList params;
  // A later item replaces an earlier one, an empty value removes the name, an item without
  // "=" is ignored and an undecodable value is skipped without stopping the rest.
  ParseUrlParams("xmd:Download?ID=1&TITLE=x&ID=7&TITLE=&FLAG&LONG=%zz&PID=3", params, true);
  EXPECT_EQ(params.Lines(), (std::vector<std::string>{"ID=7", "PID=3"}));
}

TEST(ParseUrlParams, ColonAfterTheQuestionMarkStartsTheParameters) {
  NameValueList params;
  // Here the "?" comes first and the parameters begin after the colon that follows it, so "ID=5"
  // is read.
  ParseUrlParams("page?xmd:ID=5", params, true);
  EXPECT_EQ(params.Value("ID"), "5");
}

TEST(NameValueList, LooksUpWithoutCaseFirstLineWins) {
  // Value returns the text after the first "=" on the first line whose name matches without case.
  // A line without "=" and an absent name both give "". SetValue rewrites that first line with the
  // name as given. Setting "" removes it, which uncovers "NAME=two".
  NameValueList list({"Name=one", "NAME=two", "Empty=", "Eq=a=b", "NoEquals"});
  EXPECT_EQ(list.Value("name"), "one");
  EXPECT_EQ(list.Value("empty"), "");
  EXPECT_EQ(list.Value("eq"), "a=b");
  EXPECT_EQ(list.Value("NoEquals"), "");
  EXPECT_EQ(list.Value("missing"), "");
  list.SetValue("nAme", "three");
  EXPECT_EQ(list.Lines()[0], "nAme=three");
  list.SetValue("name", "");
  EXPECT_EQ(list.Value("name"), "two");
}

TEST(ShownUrl, LeavesOutTheQueryAndTheServicesToken) {
  // The query and fragment are dropped, and a path segment of exactly 32 hex digits is shown as an
  // ellipsis. A segment of 31 characters or one with a non-hex character is left as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:80/search?SC_KEY=a&PAGE=1", "http://127.0.0.1:80/search"},
      {"http://h/watch#top", "http://h/watch"},
      {"http://127.0.0.1:4/0123456789abcdef0123456789abcdef/search?x=1",
       "http://127.0.0.1:4/\u2026/search"},
      {"http://127.0.0.1:4/0123456789abcdef0123456789abcdef", "http://127.0.0.1:4/\u2026"},
      // Not a token: another length, or not hexadecimal.
      {"http://h/0123456789abcdef0123456789abcde/x", "http://h/0123456789abcdef0123456789abcde/x"},
      {"http://h/0123456789abcdef0123456789abcdeg", "http://h/0123456789abcdef0123456789abcdeg"},
      {"relative/path?q", "relative/path"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(ShownUrl(url), shown) << url;
}

}  // namespace
}  // namespace tunevale
