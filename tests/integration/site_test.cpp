/*
 * These tests drive the test site over HTTP as a black box. They cover its constants file, search
 * answers, result pages read with the built-in patterns, watch pages and FLV streams, byte ranges,
 * long streams, categories, service pages, the update answer, the request log, faults set by
 * request or by command line, the stream cache limit, half-sent requests and the time limit. Every
 * test starts its own site process. Patterns run in Python's re module and streams are checked
 * with ffprobe and ffmpeg, so all three must be on PATH. A stream address is built from the
 * video_id and t token that a watch page carries.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "config/config_keys.h"
#include "support/child_process.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/name_value_list.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// Group 1 of every match, found by Python's re module: an engine we did not write.
std::vector<std::string> PythonMatches(const std::string_view pattern, const std::string& text) {
  // The page is written to a file and matched as raw bytes; the pattern is encoded to bytes too.
  // Each group 1 is printed in hex and turned back into bytes here, so matches that hold any byte
  // survive the line split. A pattern with no group makes Python's m.group(1) raise, which gives a
  // nonzero exit.
  test::TempDir dir;
  test::WriteFile(dir.Path("page"), text);
  const test::RunResult result =
      test::RunToEnd({"python3", "-c",
                      "import re, sys\n"
                      "data = open(sys.argv[2], 'rb').read()\n"
                      "for m in re.finditer(sys.argv[1].encode(), data):\n"
                      "    print(m.group(1).hex())\n",
                      std::string(pattern), dir.Path("page")});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> matches;
  for (const std::string& hex : SplitLines(result.stdoutText)) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    matches.push_back(bytes);
  }
  return matches;
}

// Splits a service answer into its name=value lines.
NameValueList Lines(const std::string& answer) { return NameValueList(SplitLines(answer)); }

class SiteTest : public testing::Test {
 protected:
  // The result is empty when the site cannot be reached. Callers that dereference it directly
  // assume an answer came back.
  httplib::Result Get(const std::string& pathAndQuery) {
    httplib::Client client(site_.Base());
    client.set_read_timeout(30, 0);
    client.set_url_encode(false);  // the paths here are encoded already
    return client.Get(pathAndQuery.c_str());
  }
  // Records a failure when no answer came back or the status is not 200. It returns an empty body
  // only when there was no answer at all.
  std::string Body(const std::string& pathAndQuery) {
    auto result = Get(pathAndQuery);
    EXPECT_TRUE(result) << pathAndQuery;
    if (!result) return std::string();
    EXPECT_EQ(result->status, 200) << pathAndQuery;
    return result->body;
  }
  // Finds the quoted fullscreenUrl in the watch page's script and reads its query parameters. From
  // them it builds the get_video address with video_id and the t token. A missing marker records a
  // failure.
  std::string StreamPath(const std::string& id) {
    const std::string watch = Body("/watch?v=" + id);
    const std::string marker = "var fullscreenUrl = '/";
    const size_t at = watch.find(marker);
    EXPECT_NE(at, std::string::npos);
    const size_t end = watch.find("';", at);
    NameValueList params;
    ParseUrlParams(watch.substr(at + marker.size(), end - at - marker.size()), params, true);
    return "/get_video?video_id=" + params.Value("video_id") + "&t=" + params.Value("t");
  }

  test::SiteProcess site_;
};

TEST_F(SiteTest, ConstantsPointTheServicesAtTheSite) {
  const std::string text = Body("/const.dat");
  for (const char* key :
       {"URL.SearchURL", "URL.DownloadURL", "URL.HomeURL", "URL.InfoURL", "URL.Categories",
        "URL.help", "URL.home", "URL.Redirect", "URL.UpdateURL", "URL.PictureURL"}) {
    // Every service address must be the site's base followed by "/".
    EXPECT_NE(text.find(std::string(key) + "=" + site_.Base() + "/"), std::string::npos) << key;
  }
  // VideoSite alone is the bare base, ended by CRLF and with no trailing slash.
  EXPECT_NE(text.find("URL.VideoSite=" + site_.Base() + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("/search?SC_KEY=%SC_KEY%&PAGE=%PAGE%"), std::string::npos);
  EXPECT_NE(text.find("/client/download.php?SC_KEY=%SC_KEY%&ID=%YT_ID%&TITLE=%YT_TITLE%"
                      "&LONG=%YT_LONG%"),
            std::string::npos);
}

TEST_F(SiteTest, BuiltInExpressionsFindEveryEntryOfAResultPage) {
  // The answer for page 2 must name a result page on the site, echo the page number, and carry a
  // suggestion and banner information.
  const NameValueList answer = Lines(Body("/search?SC_KEY=love&PAGE=2&LANG=English"));
  const std::string address = answer.Value("SearchKeyURL");
  ASSERT_TRUE(StartsWithText(address, site_.Base() + "/results?"));
  EXPECT_EQ(answer.Value("Page"), "2");
  EXPECT_FALSE(answer.Value("Suggest0").empty());
  EXPECT_FALSE(answer.Value("TOPBANNERINFO").empty());

  // A query with plenty of hits, so that there is a pager.
  const std::string page = Body("/results?search_query=a&page=2");
  // Each built-in pattern is applied to the same page, and each must find exactly one match per
  // entry, 20 on a full page.
  const auto ids = PythonMatches(key::PatternList.fallback, page);
  const auto titles = PythonMatches(key::PatternTitle.fallback, page);
  const auto times = PythonMatches(key::PatternRuntime.fallback, page);
  const auto ratings = PythonMatches(key::PatternPopularity.fallback, page);
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(titles.size(), 20u);
  EXPECT_EQ(times.size(), 20u);
  EXPECT_EQ(ratings.size(), 20u);
  for (size_t i = 0; i < ids.size(); ++i) {
    // Ids are 11 bytes long, run times contain a colon, and ratings are 3 bytes.
    EXPECT_EQ(ids[i].size(), 11u) << ids[i];
    EXPECT_NE(times[i].find(':'), std::string::npos) << times[i];
    EXPECT_EQ(ratings[i].size(), 3u) << ratings[i];
    // The title of entry i is the one its watch page shows.
    EXPECT_NE(Body("/watch?v=" + ids[i]).find("<h1>" + titles[i] + "</h1>"), std::string::npos);
  }
  // On page 2 of a query with many hits, the pager runs from "Previous" to "Next" with at least
  // one page between them.
  EXPECT_EQ(PythonMatches(key::PatternCurrentPage.fallback, page), std::vector<std::string>{"2"});
  const auto pager = PythonMatches(key::PatternPages.fallback, page);
  ASSERT_GE(pager.size(), 3u);
  EXPECT_EQ(pager.front(), "Previous");
  EXPECT_EQ(pager.back(), "Next");
  EXPECT_EQ(PythonMatches(key::PatternSearchKey.fallback, page), std::vector<std::string>{"a"});
  const auto count = PythonMatches(key::PatternSearchCount.fallback, page);
  ASSERT_EQ(count.size(), 1u);
  // The count is matched together with its leading text, " of about <strong>".
  EXPECT_TRUE(StartsWithText(count[0], " of about <strong>"));
}

TEST_F(SiteTest, SpecialKeywordsGiveEveryKindOfSearchAnswer) {
  EXPECT_EQ(Lines(Body("/search?SC_KEY=news&PAGE=1")).Value("RedirectURL"),
            site_.Base() + "/info/news.html");

  // A direct answer has no SearchKeyURL and carries its entries and run times itself.
  const NameValueList direct = Lines(Body("/search?SC_KEY=direct+hits&PAGE=1"));
  EXPECT_TRUE(direct.Value("SearchKeyURL").empty());
  EXPECT_FALSE(direct.Value("LIST0").empty());
  EXPECT_FALSE(direct.Value("RUNTIME0").empty());

  // With page 0 the answer's Page is empty. The patterns it carries find 20 entries where the
  // built-in list pattern finds none.
  const NameValueList layout = Lines(Body("/search?SC_KEY=new+layout&PAGE=0"));
  EXPECT_TRUE(layout.Value("Page").empty());
  const std::string page = Body(layout.Value("SearchKeyURL").substr(site_.Base().size()));
  EXPECT_EQ(PythonMatches(layout.Value("Pattern.list"), page).size(), 20u);
  EXPECT_EQ(PythonMatches(layout.Value("Pattern.title"), page).size(), 20u);
  // The built-in expression finds nothing in that markup.
  EXPECT_TRUE(PythonMatches(key::PatternList.fallback, page).empty());
}

TEST_F(SiteTest, WatchPageLeadsToAnFlvStreamOfExactLength) {
  const NameValueList answer = Lines(Body("/search?SC_KEY=love&PAGE=1"));
  // The first 11 bytes of Suggest0 are taken as a song's id.
  const std::string id = answer.Value("Suggest0").substr(0, 11);
  const NameValueList redirect = Lines(Body("/client/download.php?SC_KEY=love&ID=" + id));
  // The download service may answer with RedirectURL or DownloadURL; both must lead to the song's
  // watch page.
  const std::string watch = redirect.Value("RedirectURL").empty() ? redirect.Value("DownloadURL")
                                                                  : redirect.Value("RedirectURL");
  EXPECT_EQ(watch, site_.Base() + "/watch?v=" + id);

  auto stream = Get(StreamPath(id));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->status, 200);
  // The stream's Content-Length must match the bytes actually received.
  EXPECT_EQ(stream->get_header_value("Content-Length"), std::to_string(stream->body.size()));

  test::TempDir dir;
  test::WriteFile(dir.Path("song.flv"), stream->body);
  const test::RunResult probe =
      test::RunToEnd({"ffprobe", "-v", "error", "-show_entries",
                      "stream=codec_type,codec_name,sample_rate,channels"
                      ":format=format_name,duration",
                      "-of", "default=noprint_wrappers=1", dir.Path("song.flv")});
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_NE(probe.stdoutText.find("format_name=flv"), std::string::npos) << probe.stdoutText;
  EXPECT_NE(probe.stdoutText.find("sample_rate=44100"), std::string::npos);
  EXPECT_NE(probe.stdoutText.find("channels=2"), std::string::npos);
  // The file must be FLV with 44100 Hz stereo audio and a video stream.
  EXPECT_NE(probe.stdoutText.find("codec_type=video"), std::string::npos);

  // Without the right token there is no stream.
  EXPECT_EQ(Get("/get_video?video_id=" + id + "&t=wrong")->status, 403);
  // An unknown id is 404 even with some token, and the download service gives it no DownloadURL.
  EXPECT_EQ(Get("/get_video?video_id=nosuchvideo&t=x")->status, 404);
  EXPECT_TRUE(Lines(Body("/client/download.php?ID=nosuchvideo")).Value("DownloadURL").empty());
}

TEST_F(SiteTest, SomeStreamsCarryAacAudio) {
  // Every tenth song of the catalogue is AAC; the search for "" lists them all in order.
  const std::string page = Body("/results?search_query=&page=1");
  const auto ids = PythonMatches(key::PatternList.fallback, page);
  ASSERT_GE(ids.size(), 10u);
  test::TempDir dir;
  // ids[9] is the tenth song of the listing.
  test::WriteFile(dir.Path("aac.flv"), Get(StreamPath(ids[9]))->body);
  const test::RunResult probe =
      test::RunToEnd({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                      "stream=codec_name", "-of", "csv=p=0", dir.Path("aac.flv")});
  EXPECT_EQ(Trim(probe.stdoutText), "aac");
}

TEST_F(SiteTest, StreamsAnswerRangesFromTheirFiles) {
  const std::string path =
      StreamPath(Lines(Body("/search?SC_KEY=love")).Value("Suggest0").substr(0, 11));
  const std::string whole = Body(path);
  ASSERT_GT(whole.size(), 1000u);
  httplib::Client client(site_.Base());
  client.set_url_encode(false);
  // The bounds are inclusive: 0 to 0 is one byte, 100 to 199 is 100 bytes, and the last pair
  // covers the final ten bytes.
  for (const auto& [first, last] :
       {std::pair<size_t, size_t>{0, 0}, {100, 199}, {whole.size() - 10, whole.size() - 1}}) {
    auto part = client.Get(path.c_str(), {httplib::make_range_header({{first, last}})});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, whole.substr(first, last - first + 1)) << first << "-" << last;
  }
}

// A long stream is the song's frames over and over, its times running on: it plays to its end.
TEST_F(SiteTest, LongStreamOfAnAskedSizeIsAWholeFlv) {
  const std::string path =
      StreamPath(Lines(Body("/search?SC_KEY=love")).Value("Suggest0").substr(0, 11));
  const size_t songBytes = Body(path).size();
  // Twenty whole songs plus 12345 bytes cannot end on a song boundary, so the stream takes 21
  // rounds. It must reach the asked size and stay less than one more song beyond it.
  const size_t asked = 20 * songBytes + 12345;
  const std::string stream = Body(path + "&bytes=" + std::to_string(asked));
  EXPECT_GE(stream.size(), asked);
  EXPECT_LT(stream.size(), asked + songBytes);
  // A second request for the same size must return the same bytes.
  EXPECT_EQ(Body(path + "&bytes=" + std::to_string(asked)), stream) << "made once, then the same";

  test::TempDir dir;
  test::WriteFile(dir.Path("long.flv"), stream);
  const test::RunResult probe =
      test::RunToEnd({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                      "csv=p=0", dir.Path("long.flv")});
  // 21 rounds of a 3-second song.
  EXPECT_NEAR(std::atof(probe.stdoutText.c_str()), 21 * 3.0, 21 * 0.2) << probe.output;
  const test::RunResult decode = test::RunToEnd(
      {"ffmpeg", "-v", "error", "-nostdin", "-i", dir.Path("long.flv"), "-f", "null", "-"});
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.output, "");
  // Seeking to 60 seconds lands in the last rounds, so decoding from there must also succeed.
  const test::RunResult tail = test::RunToEnd({"ffmpeg", "-v", "error", "-nostdin", "-ss", "60",
                                               "-i", dir.Path("long.flv"), "-f", "null", "-"});
  EXPECT_EQ(tail.exitCode, 0) << tail.output;

  // A size this large is answered with 500.
  EXPECT_EQ(Get(path + "&bytes=99999999999999")->status, 500);
}

TEST_F(SiteTest, CategoriesAndTheirPages) {
  const NameValueList answer = Lines(Body("/categories?LANG=English"));
  // More than three categories are expected, with "More/Other" under the highest number, count -
  // 1.
  const int count = std::stoi(answer.Value("categories_count"));
  ASSERT_GT(count, 3);
  EXPECT_NE(answer.Lines().end(), std::find(answer.Lines().begin(), answer.Lines().end(),
                                            std::to_string(count - 1) + "_name=More/Other"));
  const std::string address = answer.Value("0_url");
  ASSERT_TRUE(StartsWithText(address, site_.Base() + "/browse?"));
  const std::string first = Body(address.substr(site_.Base().size()) + "&p=1");
  const std::string second = Body(address.substr(site_.Base().size()) + "&p=2");
  // The keyword is group 1, the alt text just before the quicklist icon. Pages 1 and 2 must each
  // give 20 keywords, and the two lists must differ.
  const std::string keywordExpression = "alt=\"(.*)\"></a><div id=\"quicklist-icon\"";
  const auto keywords = PythonMatches(keywordExpression, first);
  EXPECT_EQ(keywords.size(), 20u);
  EXPECT_NE(keywords, PythonMatches(keywordExpression, second));
}

TEST_F(SiteTest, ServicePagesCarryPageCommands) {
  // The hot page carries Play and Download commands, one of them for PID=0, and the info page
  // carries a Search command.
  const std::string hot = Body("/hot");
  EXPECT_NE(hot.find("href=\"xmd:ACTION=Play&ID="), std::string::npos);
  EXPECT_NE(hot.find("href=\"xmd:ACTION=Download&ID="), std::string::npos);
  EXPECT_NE(hot.find("&PID=0\""), std::string::npos);
  EXPECT_NE(Body("/info").find("xmd:ACTION=Search&KEYWORD="), std::string::npos);
  EXPECT_NE(Body("/web/help?ACTION=help&CPOS=0").find("Tunevale: help"), std::string::npos);
}

TEST_F(SiteTest, UpdateServiceAnswersWithItsMagicWord) {
  const NameValueList answer = Lines(Body("/update/?&LANG=English&DAY=0"));
  // The update answer carries the magic word, Result 0 by default and a page address.
  EXPECT_EQ(answer.Value("magicword"), "tunevale-update");
  EXPECT_EQ(answer.Value("Result"), "0");
  EXPECT_TRUE(StartsWithText(answer.Value("page"), "http://"));
}

TEST_F(SiteTest, LogsOneLinePerRequest) {
  Body("/const.dat");
  Body("/hot");
  // WaitForLog waits for a line that names the method, the path and the status.
  EXPECT_TRUE(site_.WaitForLog("GET /const.dat -> 200"));
  EXPECT_TRUE(site_.WaitForLog("GET /hot -> 200"));
}

TEST(SiteFaults, StreamFaultsBreakTheTransferAsAsked) {
  test::SiteProcess site;
  httplib::Client client(site.Base());
  // The token is taken as the 16 bytes after "&t=" on the watch page.
  const NameValueList answer = Lines(client.Get("/search?SC_KEY=love&PAGE=1")->body);
  const std::string id = answer.Value("Suggest0").substr(0, 11);
  const std::string watch = client.Get(("/watch?v=" + id).c_str())->body;
  const size_t t = watch.find("&t=");
  const std::string stream = "/get_video?video_id=" + id + "&t=" + watch.substr(t + 3, 16);
  const size_t size = client.Get(stream.c_str())->body.size();

  // Sets a fault on this song through the site's /_fault address; each setting must be accepted
  // with 200.
  auto fault = [&](const char* kind) {
    EXPECT_EQ(client.Get(("/_fault?target=" + id + "&kind=" + kind).c_str())->status, 200);
  };
  fault("drop");
  // Each try uses a new client, so a broken connection left by one fault does not touch the next
  // request.
  EXPECT_FALSE(httplib::Client(site.Base()).Get(stream.c_str()));
  fault("short");
  EXPECT_FALSE(httplib::Client(site.Base()).Get(stream.c_str()));
  // With nolength the stream arrives without Content-Length, yet whole.
  fault("nolength");
  auto chunked = httplib::Client(site.Base()).Get(stream.c_str());
  ASSERT_TRUE(chunked);
  EXPECT_FALSE(chunked->has_header("Content-Length"));
  EXPECT_EQ(chunked->body.size(), size);
  fault("500");
  EXPECT_EQ(httplib::Client(site.Base()).Get(stream.c_str())->status, 500);
  // With notoken the watch page carries no token.
  fault("notoken");
  EXPECT_EQ(httplib::Client(site.Base()).Get(("/watch?v=" + id).c_str())->body.find("&t="),
            std::string::npos);
  // none clears the song's fault, and the stream is whole again.
  fault("none");
  EXPECT_EQ(httplib::Client(site.Base()).Get(stream.c_str())->body.size(), size);
}

TEST(SiteFaults, ServiceFaultsFromTheCommandLine) {
  // Faults and the update result can also be set when the site starts.
  test::SiteProcess site({"--fault", "search=empty", "--fault", "results=huge", "--fault",
                          "categories=garbage", "--update-result", "1"});
  httplib::Client client(site.Base());
  auto search = client.Get("/search?SC_KEY=love&PAGE=1");
  ASSERT_TRUE(search);
  EXPECT_EQ(search->status, 200);
  EXPECT_TRUE(search->body.empty());
  auto huge = client.Get("/results?search_query=love");
  ASSERT_TRUE(huge);
  // A huge result page is over 5 MiB (5 << 20 bytes), yet the list pattern finds 15 entries in it.
  EXPECT_GT(huge->body.size(), 5u << 20);
  EXPECT_EQ(PythonMatches(key::PatternList.fallback, huge->body).size(), 15u);
  // A garbage category answer lacks categories_count.
  EXPECT_EQ(client.Get("/categories")->body.find("categories_count"), std::string::npos);
  EXPECT_EQ(Lines(client.Get("/update/?")->body).Value("Result"), "1");
}

TEST(SiteOptions, HelpDocumentsEverySwitchAndBadOnesAreRefused) {
  const test::RunResult help = test::RunToEnd({TUNEVALE_SITE, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--port", "--max-seconds", "--songs", "--stream-seconds", "--cache",
                             "--fault", "--update-result", "--magic-word"}) {
    EXPECT_NE(help.stdoutText.find(option), std::string::npos) << option;
  }
  // A port that is not a number, a port above 65535 and an unknown fault kind each end the program
  // with exit code 2.
  EXPECT_EQ(test::RunToEnd({TUNEVALE_SITE, "--port", "x"}).exitCode, 2);
  EXPECT_EQ(test::RunToEnd({TUNEVALE_SITE, "--port", "70000"}).exitCode, 2);
  EXPECT_EQ(test::RunToEnd({TUNEVALE_SITE, "--fault", "x=nonsense"}).exitCode, 2);
}

// The address of a song's stream, read from its watch page.
std::string StreamOf(httplib::Client& client, const std::string& id) {
  const std::string watch = client.Get(("/watch?v=" + id).c_str())->body;
  const size_t t = watch.find("&t=");
  // The token is taken as the 16 bytes after "&t=".
  return "/get_video?video_id=" + id + "&t=" + watch.substr(t + 3, 16);
}

std::string FirstSuggestion(httplib::Client& client) {
  // The id is the first 11 bytes of the first suggestion for "love".
  return Lines(client.Get("/search?SC_KEY=love&PAGE=1")->body).Value("Suggest0").substr(0, 11);
}

// Every stream fault acts on the target "stream" too; a song's own fault wins.
TEST(SiteFaults, StreamKindsActOnEveryStream) {
  // The site starts with every stream dropped, so even the first fetch fails.
  test::SiteProcess site({"--fault", "stream=drop"});
  httplib::Client client(site.Base());
  const std::string id = FirstSuggestion(client);
  const std::string stream = StreamOf(client, id);
  EXPECT_FALSE(httplib::Client(site.Base()).Get(stream.c_str()));
  auto fault = [&](const std::string& target, const char* kind) {
    EXPECT_EQ(client.Get(("/_fault?target=" + target + "&kind=" + kind).c_str())->status, 200);
  };
  fault("stream", "nolength");
  const auto chunked = httplib::Client(site.Base()).Get(stream.c_str());
  ASSERT_TRUE(chunked);
  EXPECT_FALSE(chunked->has_header("Content-Length"));
  const size_t size = chunked->body.size();
  fault("stream", "cut");
  EXPECT_FALSE(httplib::Client(site.Base()).Get(stream.c_str()));
  fault("stream", "slow");
  const auto started = std::chrono::steady_clock::now();
  const auto slow = httplib::Client(site.Base()).Get(stream.c_str());
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->body.size(), size);
  EXPECT_GT(std::chrono::steady_clock::now() - started, 500ms);
  // With stream still set to slow, the song's own "long" fault decides, and the stream comes back
  // with half the bytes.
  fault(id, "long");
  EXPECT_EQ(httplib::Client(site.Base()).Get(stream.c_str())->body.size(), size / 2);
  fault(id, "none");
  // Both faults must be cleared before the stream is whole again.
  fault("stream", "none");
  EXPECT_EQ(httplib::Client(site.Base()).Get(stream.c_str())->body.size(), size);
}

// A fault that would do nothing on its target, or a target nobody knows, is refused.
TEST(SiteFaults, KindsThatDoNothingOnATargetAreRefused) {
  for (const char* fault : {"search=cut", "stream=huge", "watch=slow", "nosuch=404"}) {
    // Port 0 is passed with each fault. Each refusal must exit with 2 and name the refused option
    // in its message.
    const test::RunResult run = test::RunToEnd({TUNEVALE_SITE, "--port", "0", "--fault", fault});
    EXPECT_EQ(run.exitCode, 2) << fault;
    EXPECT_NE(run.output.find(std::string("--fault ") + fault + ": "), std::string::npos)
        << run.output;
  }
  test::SiteProcess site;
  httplib::Client client(site.Base());
  const std::string id = FirstSuggestion(client);
  // The same rule holds when a fault is set at run time: a refusal is answered with 400 and a
  // message naming the fault and the target.
  const auto refused = client.Get("/_fault?target=search&kind=slow");
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(refused->body, "the fault slow does nothing on search\n");
  EXPECT_EQ(client.Get(("/_fault?target=" + id + "&kind=huge").c_str())->status, 400);
  // huge is accepted on results, and badrange is accepted on the stream target and on a song.
  for (const std::string& target : {std::string("results"), std::string("stream"), id}) {
    const char* kind = target == "results" ? "huge" : "badrange";
    EXPECT_EQ(client.Get(("/_fault?target=" + target + "&kind=" + kind).c_str())->status, 200)
        << target;
  }
}

// Long streams together stay within the cache limit: the oldest make room, and one beyond
// the limit is refused.
TEST(SiteCache, LongStreamsStayWithinTheLimit) {
  test::TempDir cache;
  // Long streams are cached in their own temporary directory with a limit of 1. The check below
  // allows 1 MiB plus 64 KiB.
  test::SiteProcess site({"--cache", cache.Path(), "--cache-limit", "1"});
  httplib::Client client(site.Base());
  const std::string stream = StreamOf(client, FirstSuggestion(client));
  // Long streams are recognised in the cache by file names that end in "b.flv".
  const auto longStreams = [&] {
    uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache.Path())) {
      if (entry.path().string().ends_with("b.flv")) total += entry.file_size();
    }
    return total;
  };
  // Together the three sizes come to 1,350,000 bytes, more than 1 MiB, so older files must give
  // way for the total to stay under the bound.
  for (const int bytes : {400000, 450000, 500000}) {
    const auto answer = client.Get((stream + "&bytes=" + std::to_string(bytes)).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_GE(answer->body.size(), static_cast<size_t>(bytes));
    EXPECT_LE(longStreams(), (1u << 20) + 64 * 1024u) << bytes;
  }
  // A single stream of 2,000,000 bytes could never fit, so it is refused with 500 and a message.
  const auto beyond = client.Get((stream + "&bytes=2000000").c_str());
  EXPECT_EQ(beyond->status, 500);
  EXPECT_NE(beyond->body.find("beyond the cache limit"), std::string::npos);
}

// Idle clients that never finish their request neither delay nor stop the site.
TEST(SiteConnections, HalfSentRequestsDoNotStallIt) {
  test::SiteProcess site;
  std::vector<int> sockets;
  // Each of the 64 connections sends a request line and one header but never the blank line that
  // ends the request.
  for (int i = 0; i < 64; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(site.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string half = "GET /const.dat HTTP/1.1\r\nHost: x\r\n";
    ASSERT_EQ(::send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
    sockets.push_back(fd);
  }
  const auto started = std::chrono::steady_clock::now();
  httplib::Client client(site.Base());
  const auto answer = client.Get("/const.dat");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  // A whole request sent after them must still be answered within 3 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  for (const int fd : sockets) ::close(fd);
}

TEST(SiteLifetime, StopsByItselfAfterItsTime) {
  // With --max-seconds 1, the site must exit on its own with code 0 well within 15 seconds.
  test::ChildProcess site({TUNEVALE_SITE, "--port", "0", "--max-seconds", "1"});
  EXPECT_EQ(site.Wait(15s), 0);
}

}  // namespace
}  // namespace tunevale
