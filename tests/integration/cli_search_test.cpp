// tunevale-cli search and the searches of download --search against tunevale-site.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <tuple>

#include "config/config_keys.h"
#include "config/ini_file.h"
#include "config/key_access.h"
#include "download/saved_list.h"
#include "i18n/query_params.h"
#include "pages/page_command.h"
#include "pages/result_page.h"
#include "search/result_scraping.h"
#include "search/search_request.h"
#include "support/cli_site_test.h"
#include "support/media_tools.h"
#include "util/text.h"

namespace tunevale {
namespace {

const std::string kData = TUNEVALE_DATA_DIR;

// Collects the pieces SplitString gives for the text into a new vector, so callers can split
// inline.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  SplitString(text, separator, parts);
  return parts;
}

// "0-2, 5" as {0, 1, 2, 5}.
std::vector<int> ExpandNumbers(const std::string& text) {
  // Each comma-separated part is trimmed and split at '-': "0-2" gives ends {"0","2"} and adds 0,
  // 1, 2, while "5" gives one end, so front and back are both 5. A part whose first number exceeds
  // its second adds nothing, and std::stoi throws on a part that is not a number.
  std::vector<int> numbers;
  for (const std::string& part : Split(text, ',')) {
    const std::vector<std::string> ends = Split(Trim(part), '-');
    for (int n = std::stoi(ends.front()); n <= std::stoi(ends.back()); ++n) numbers.push_back(n);
  }
  return numbers;
}

// An entry as the CLI's JSON or a page's download link gives it.
struct Entry {
  // Stays -1 until a JSON line or a link fills it in.
  int entry = -1;
  std::string id;
  int seconds = 0;
  std::string title;
  bool suggested = false;
  // Entries are compared on number, id and length only, because a suggestion's title may differ
  // between the page and the CLI, and the page cannot tell suggestions apart.
  auto Key() const { return std::tie(entry, id, seconds); }
};

class CliSearchTest : public test::CliSiteTest {
 protected:
  std::string Get(const std::string& target) {
    httplib::Client client(site_.Base());
    // The targets are already encoded addresses built by the code under test, so the client must
    // send them unchanged rather than encode them a second time.
    client.set_url_encode(false);
    const auto result = client.Get(target);
    // EXPECT rather than ASSERT, so a failed fetch is reported and the caller carries on with an
    // empty body.
    EXPECT_TRUE(result && result->status == 200) << target;
    return result ? result->body : std::string();
  }

  // The download links of the page the shipped result template renders for the search,
  // fetched and scraped here without the CLI.
  std::vector<Entry> RenderedEntries(const std::string& keyword, int page) {
    TSettings settings({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")});
    settings.SetSiteConstants(IniFile::Parse(Get("/const.dat")));
    const std::string address =
        BuildSearchUrl(Read(settings, key::URLSearchURL), keyword, page,
                       BuildQueryParams(settings, CurrentSystemIdentity(settings)));
    // Only the path is passed to Get, so the address must begin with the site base; the answer's
    // lines become the record that the later steps fill in.
    NameValueList record(SplitLines(Get(address.substr(site_.Base().size()))));
    const SearchAnswerStep step = NextSearchStep(record);
    // A search answer either carries the results itself or points to a result page, which is
    // fetched and scraped into the same record before rendering.
    if (step.kind == SearchAnswerKind::kFetchResultPage) {
      const Status scraped = ScrapeResultPage(Get(step.address.substr(site_.Base().size())),
                                              ReadResultPatterns(record, settings), record);
      EXPECT_TRUE(scraped) << scraped.error;
    }
    const RenderedPage rendered = GetHtmlResult(record, kData + "/res/result.tpl", kData);
    EXPECT_TRUE(rendered.status) << rendered.status.error;
    std::vector<Entry> entries;
    const std::string mark = "href=\"xmd:ACTION=Download&amp;";
    for (size_t at = rendered.html.find(mark); at != std::string::npos;
         at = rendered.html.find(mark, at + 1)) {
      // Skips the six characters of href=" so that the link starts at "xmd:"; it ends at the next
      // quote, and the escaped ampersands are undone before parsing.
      const size_t start = at + 6;
      const std::string link = ReplaceAll(
          rendered.html.substr(start, rendered.html.find('"', start) - start), "&amp;", "&");
      const PageCommand command = ParsePageCommand(link, keyword);
      // The link's PId is the entry number and Long is the length in seconds; a link cannot say
      // whether it is a suggestion, so suggested stays false.
      entries.push_back({command.record.PId, command.record.Id, command.record.Long,
                         command.record.Title, false});
    }
    return entries;
  }

  // The CLI's --json output, read by Python's JSON parser.
  std::vector<Entry> ParseJson(const std::string& json) {
    test::WriteFile(dir_.Path("search.json"), json);
    // The script checks that each object has exactly the seven keys and that runtime is seconds as
    // m:ss (125 gives "2:05"). It prints the title as hex so that blanks in it cannot split the
    // line.
    const test::RunResult read = test::RunToEnd(
        {"python3", "-c",
         "import json, sys\n"
         "for e in json.load(open(sys.argv[1])):\n"
         "    assert set(e) == {'entry', 'id', 'title', 'seconds', 'runtime', 'popularity',"
         " 'suggested'}, e\n"
         "    assert e['runtime'] == '%d:%02d' % divmod(e['seconds'], 60), e\n"
         "    print(e['entry'], e['id'], e['seconds'], int(e['suggested']),"
         " e['title'].encode().hex())\n",
         dir_.Path("search.json")});
    EXPECT_EQ(read.exitCode, 0) << read.output << json;
    std::vector<Entry> entries;
    for (const std::string& line : SplitLines(read.stdoutText)) {
      const std::vector<std::string> fields = Split(line, ' ');
      std::string title;
      // Decodes the hex pairs back into bytes: "4c6f" becomes "Lo".
      for (size_t i = 0; i + 1 < fields[4].size(); i += 2) {
        title += static_cast<char>(std::stoi(fields[4].substr(i, 2), nullptr, 16));
      }
      // Field 3 is the suggested flag, printed by Python as 1 or 0.
      entries.push_back(
          {std::stoi(fields[0]), fields[1], std::stoi(fields[2]), title, fields[3] == "1"});
    }
    return entries;
  }

  int SearchRequests() {
    const std::string log = site_.Log();
    int count = 0;
    // Each "GET /search?" in the site's log is one search request the site received.
    for (size_t at = log.find("GET /search?"); at != std::string::npos;
         at = log.find("GET /search?", at + 1)) {
      ++count;
    }
    return count;
  }
};

// The CLI lists what the result page shows: the same entry numbers, ids, lengths and titles,
// in entry-number order, whatever kind of answer the search service gives.
TEST_F(CliSearchTest, ListsTheEntriesTheResultPageShows) {
  for (const auto& [keyword, page] :
       {std::pair<std::string, int>{"love", 1}, {"e", 2}, {"direct hits", 1}, {"new layout", 1}}) {
    SCOPED_TRACE(keyword + " page " + std::to_string(page));
    const std::vector<Entry> rendered = RenderedEntries(keyword, page);
    // At least four entries are needed before the CLI's list is compared with the page's.
    ASSERT_GT(rendered.size(), 3u);
    const test::RunResult json = Run({"search", "--page", std::to_string(page), "--json", keyword});
    ASSERT_EQ(json.exitCode, 0) << json.output;
    const std::vector<Entry> listed = ParseJson(json.stdoutText);
    ASSERT_EQ(listed.size(), rendered.size()) << json.stdoutText;
    for (size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].Key(), rendered[i].Key()) << i;
      // The link's title is the page's, without markup; a suggestion's is as sent.
      if (!listed[i].suggested) {
        EXPECT_EQ(listed[i].title, rendered[i].title) << i;
      }
      if (i > 0) {
        // Entry numbers must rise strictly; gaps are allowed.
        EXPECT_LT(listed[i - 1].entry, listed[i].entry);
      }
    }

    // The text: entry number, id, length and title, one line each.
    const std::vector<std::string> words = Split(keyword, ' ');
    std::vector<std::string> args{"search", "--page", std::to_string(page)};
    args.insert(args.end(), words.begin(), words.end());
    const test::RunResult text = Run(args);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    const std::vector<std::string> lines = SplitLines(text.stdoutText);
    ASSERT_EQ(lines.size(), listed.size()) << text.stdoutText;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Entry& entry = listed[i];
      char expected[64];
      // For entry 7, id "abcdefghijk" and 185 seconds this gives "  7  abcdefghijk    3:05  ",
      // followed by the title.
      std::snprintf(expected, sizeof expected, "%3d  %-11s  %3d:%02d  ", entry.entry,
                    entry.id.c_str(), entry.seconds / 60, entry.seconds % 60);
      EXPECT_EQ(lines[i], expected + entry.title) << i;
    }
  }
  // The suggestions repeat results of the first page: the numbers of those are left out.
  const std::vector<Entry> first = ParseJson(Run({"search", "--json", "love"}).stdoutText);
  ASSERT_FALSE(first.empty());
  // If the numbers ran from 0 without gaps, the last plus one would equal the count; a larger
  // value shows that numbers were skipped.
  EXPECT_GT(first.back().entry + 1, static_cast<int>(first.size()));
}

TEST_F(CliSearchTest, NoResultsAndBadArguments) {
  const test::RunResult none = Run({"search", "--json", "qqqqzzzzxxxx"});
  EXPECT_EQ(none.exitCode, 0) << none.output;
  // No results on the JSON path is an empty array and a success, not an error.
  EXPECT_EQ(none.stdoutText, "[]\n");
  const test::RunResult noneText = Run({"search", "qqqqzzzzxxxx"});
  EXPECT_EQ(noneText.stdoutText, "");
  EXPECT_NE(noneText.output.find("No results for 'qqqqzzzzxxxx'"), std::string::npos);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"search"},
                                               {"search", " "},
                                               {"search", "--page", "0", "love"},
                                               {"search", "--page", "x", "love"},
                                               {"search", "--page"},
                                               {"search", "--xml", "love"}}) {
    const test::RunResult wrong = Run(args);
    // Every malformed call exits with 2 and prints the usage, including a page number of 0 and an
    // unknown option.
    EXPECT_EQ(wrong.exitCode, 2) << args.back();
    EXPECT_NE(wrong.output.find("Usage: tunevale-cli search"), std::string::npos);
  }
  // A keyword that looks like an option, after "--".
  EXPECT_EQ(Run({"search", "--json", "--", "--page"}).exitCode, 0);
}

// A search neither runs nor touches the saved queue and the temporary folder of another
// program at work.
TEST_F(CliSearchTest, SearchingLeavesTheQueueAlone) {
  const std::string saved = dir_.Path("machine/tunevale/downloadlist.sav");
  const std::string partial = dir_.Path("machine/tunevale/Downloading/other.mp3.mtd");
  const std::string songs = Catalogue().at(0).first;
  // The saved queue holds one entry that points at the site's download address, with a partial
  // file in the temporary folder.
  test::WriteFile(saved, SerializeSavedList({{site_.Base() + "/client/download.php?ID=" + songs,
                                              partial,
                                              "",
                                              {"Title=Other", "SavePath=" + dir_.Path("o.mp3")},
                                              KReady,
                                              {true, 2, ""}}}));
  test::WriteFile(partial, "half a download");
  const std::string before = test::ReadFile(saved);
  ASSERT_EQ(Run({"search", "love"}).exitCode, 0);
  EXPECT_EQ(test::ReadFile(saved), before);
  EXPECT_EQ(test::ReadFile(partial), "half a download");
  // No download request may reach the site during a search.
  EXPECT_EQ(site_.Log().find("/client/download.php"), std::string::npos);
}

// A search that fails ends the command at once with the reason the core gave up with, for
// the search command and for a download by entry number alike.
TEST_F(CliSearchTest, AFailingSearchEndsWithItsReason) {
  const struct {
    const char* target;
    const char* kind;
    const char* keyword;
    const char* reason;
  } cases[] = {
      // The address without its query: the keyword is said before it.
      {"search", "500", "love", "/search: the server answered with status 500"},
      {"search", "empty", "love", "empty"},
      {"results", "500", "love", "/results: the server answered with status 500"},
      {"search", "none", "news", "/info/news.html instead of results"},
  };
  for (const auto& failure : cases) {
    SCOPED_TRACE(std::string(failure.target) + "=" + failure.kind + " " + failure.keyword);
    // The fault applies to the named site target until it is reset to "none" at the end of the
    // loop, so each case starts against a working site.
    ASSERT_TRUE(site_.SetFault(failure.target, failure.kind));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search", failure.keyword},
          {"download", "--to", dir_.Path("music"), "--search", failure.keyword, "--entry", "0"}}) {
      const test::RunResult run = Run(args);
      EXPECT_EQ(run.exitCode, 1) << run.output;
      EXPECT_EQ(run.stdoutText, "");
      const std::string said = "the search for '" + std::string(failure.keyword) + "' failed: ";
      EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(failure.reason), std::string::npos) << run.output;
      if (std::string(failure.kind) == "500") {
        EXPECT_NE(run.output.find("status 500"), std::string::npos) << run.output;
      }
    }
    ASSERT_TRUE(site_.SetFault(failure.target, "none"));
  }
  EXPECT_EQ(site_.Log().find("/client/download.php"), std::string::npos);
}

// download --search K --entry N takes exactly entry N of the page, searches each keyword
// once, and names the numbers there are when N is not on the page.
TEST_F(CliSearchTest, DownloadTakesExactlyTheEntryNumbered) {
  const std::vector<Entry> page = ParseJson(Run({"search", "--json", "love"}).stdoutText);
  ASSERT_GT(page.size(), 5u);
  // The first number the page leaves out (a result that repeats a suggestion).
  int missing = -1;
  // The first gap gives the missing number: entries 0, 1, 2, 4 give 3.
  for (size_t i = 1; i < page.size() && missing < 0; ++i) {
    if (page[i].entry != page[i - 1].entry + 1) missing = page[i - 1].entry + 1;
  }
  ASSERT_GE(missing, 0);
  // The first entry serves as the suggestion to download, and the result is the first
  // non-suggestion after the gap; the dereference assumes one exists.
  const Entry& suggestion = page.front();
  const Entry& result = *std::find_if(page.begin(), page.end(), [&](const Entry& entry) {
    return entry.entry > missing && !entry.suggested;
  });

  const int searchesBefore = SearchRequests();
  const std::string music = dir_.Path("music");
  const test::RunResult run =
      Run({"download", "--to", music, "--search", "love", "--entry", std::to_string(missing),
           "--search", "love", "--entry", std::to_string(result.entry), "--search", "love",
           "--entry", "0", "--search", "love", "--entry", "999"});
  // Two of the four requests name absent entries, so the run as a whole fails while the other two
  // still download.
  EXPECT_EQ(run.exitCode, 1);
  // The four requests for the same keyword must cause one search between them.
  EXPECT_EQ(SearchRequests(), searchesBefore + 1);
  std::vector<int> numbers;
  for (const Entry& entry : page) numbers.push_back(entry.entry);
  for (const int absent : {missing, 999}) {
    const std::string said = "the page of the search for 'love' has no entry " +
                             std::to_string(absent) + "; its entries are ";
    const size_t at = run.output.find(said);
    ASSERT_NE(at, std::string::npos) << run.output;
    const size_t from = at + said.size();
    // The message may write the numbers as ranges such as "0-2, 5"; expanded, they must equal the
    // page's numbers exactly.
    EXPECT_EQ(ExpandNumbers(run.output.substr(from, run.output.find('\n', from) - from)), numbers)
        << run.output;
  }
  // Each file is the song of its entry, tagged with that entry's title.
  const std::vector<std::string> files = SplitLines(run.stdoutText);
  ASSERT_EQ(files.size(), 2u) << run.output;
  std::vector<std::string> titles;
  for (const std::string& file : files) {
    const auto tag = test::ReadId3(file);
    ASSERT_TRUE(tag) << file;
    titles.push_back(tag->frames.at("TIT2").text);
  }
  // Both lists are sorted because the order in which the files are printed is not checked.
  std::sort(titles.begin(), titles.end());
  std::vector<std::string> expected{suggestion.title, result.title};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(titles, expected);
  const std::string log = site_.Log();
  // The trailing '&' makes the match cover the whole ID rather than a prefix of a longer one.
  EXPECT_NE(log.find("ID=" + suggestion.id + "&"), std::string::npos);
  EXPECT_NE(log.find("ID=" + result.id + "&"), std::string::npos);
}

}  // namespace
}  // namespace tunevale
