#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/name_value_list.h"
#include "util/text.h"

// The services with the yt-dlp source, run with Debian's real yt-dlp against a stand-in site
// that its extractor plugin (tests/ytdlp_plugin) reads; fake yt-dlp scripts only where yt-dlp
// itself has to hang, babble or be old.

namespace tunevale {
namespace {

// Passed as --extractors to every service started here; generic and html5 sit beside the plugin's
// own extractors for the embed and direct search prefixes.
constexpr const char* kPluginExtractors =
    "tunevalesite,tunevalesite:search,tunevalesite:embedsearch,tunevalesite:directsearch,"
    "generic,html5";

// Splits an answer body into lines so fields such as LIST0 or SEARCHKEY can be looked up by name.
NameValueList Lines(const std::string& answer) { return NameValueList(SplitLines(answer)); }

// Address without scheme and host: what an httplib client of the host asks for.
std::string PathOf(const std::string& address) {
  const size_t slash = address.find('/', address.find("//") + 2);
  return slash == std::string::npos ? "/" : address.substr(slash);
}

std::string HostOf(const std::string& address) {
  // substr with npos keeps the whole address when it has no path.
  return address.substr(0, address.find('/', address.find("//") + 2));
}

// The stand-in site, and a yt-dlp service in front of it.
class YtDlpServiceTest : public testing::Test {
 protected:
  // The caller's arguments come first and the source options are appended; program is passed as
  // --yt-dlp and defaults to the name yt-dlp. A new service is built before the assignment
  // releases the previous one, so inside a loop two services exist briefly.
  void StartService(const std::string& searchPrefix, std::vector<std::string> args = {},
                    const std::string& program = "yt-dlp") {
    args.insert(args.end(), {"--source", "yt-dlp", "--yt-dlp", program, "--search-prefix",
                             searchPrefix, "--extractors", kPluginExtractors});
    service_ = std::make_unique<test::SiteProcess>(args, Env());
  }
  std::map<std::string, std::string> Env() const {
    return {{"PYTHONPATH", std::string(TUNEVALE_YTDLP_PLUGIN_DIR)},
            {"TUNEVALE_STANDIN_SITE", standIn_.Base()}};
  }
  httplib::Result Get(const std::string& address) {
    httplib::Client client(HostOf(address));
    // A 60-second read timeout leaves room for an answer that waits on a yt-dlp run.
    client.set_read_timeout(60, 0);
    // URL encoding is off, so queries built already encoded (encode_query_param, "%2F" in ids)
    // reach the server byte for byte instead of being encoded again.
    client.set_url_encode(false);
    return client.Get(PathOf(address).c_str());
  }
  // The service's answer to a request below its base address.
  httplib::Result Service(const std::string& pathAndQuery) {
    return Get(service_->Base() + pathAndQuery);
  }
  std::string StreamAddress(const std::string& id) {
    // Follows the chain a client takes: download.php names the service's own watch page as
    // DownloadURL, and that page holds a "&t=" token. The token and the id make the get_video
    // address, which sits on the service's host without the base path.
    const auto redirect = Service("/client/download.php?SC_KEY=x&ID=" + id);
    EXPECT_TRUE(redirect && redirect->status == 200) << (redirect ? redirect->body : "");
    // Returns an empty address once the EXPECT has recorded the failure, so the caller's own
    // checks fail next.
    if (!redirect || redirect->status != 200) return {};
    const std::string watch = Lines(redirect->body).Value("DownloadURL");
    EXPECT_EQ(watch, service_->Base() + "/watch?v=" + id);
    const std::string page = Get(watch)->body;
    // The token runs from after "&t=" to the next '&': "...&t=ab12&x" gives "ab12". With no later
    // '&' the length wraps very large and substr stops at the page's end.
    const size_t t = page.find("&t=");
    EXPECT_NE(t, std::string::npos) << page;
    return HostOf(service_->Base()) + "/get_video?video_id=" + id +
           "&t=" + page.substr(t + 3, page.find('&', t + 3) - t - 3);
  }
  // The ids and titles the stand-in lists for the words, a page of 20.
  std::vector<std::pair<std::string, std::string>> StandInHits(const std::string& words, int page) {
    const std::string json =
        Get(standIn_.Base() + "/api/search?q=" + words + "&page=" + std::to_string(page))->body;
    std::vector<std::pair<std::string, std::string>> hits;
    // Each "id":" marker is followed by an 11-character id that starts 6 characters later; the
    // title of each pair is left empty.
    for (size_t at = json.find("\"id\":\""); at != std::string::npos;
         at = json.find("\"id\":\"", at + 1)) {
      hits.emplace_back(json.substr(at + 6, 11), "");
    }
    return hits;
  }
  int StandInRequests(const std::string& text) {
    int count = 0;
    for (const std::string& line : SplitLines(standIn_.Log())) {
      count += line.find(text) != std::string::npos;
    }
    return count;
  }

  test::TempDir dir_;
  test::SiteProcess standIn_;
  std::unique_ptr<test::SiteProcess> service_;
};

TEST_F(YtDlpServiceTest, SearchAnswersWithTheResultPageByPage) {
  StartService("tvsitesearch");
  const auto first = Service("/search?SC_KEY=a&PAGE=1");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200) << first->body;
  const NameValueList page1 = Lines(first->body);
  const NameValueList page2 = Lines(Service("/search?SC_KEY=a&PAGE=2")->body);
  for (const auto& [page, number] : {std::pair{&page1, 1}, {&page2, 2}}) {
    const auto hits = StandInHits("a", number);
    ASSERT_EQ(hits.size(), 20u);
    EXPECT_EQ(page->Value("SEARCHKEY"), "a");
    EXPECT_EQ(page->Value("CURRENT_PAGE"), std::to_string(number));
    for (size_t i = 0; i < hits.size(); ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(page->Value("LIST" + n), hits[i].first) << "page " << number << " entry " << i;
      EXPECT_FALSE(page->Value("TITLE" + n).empty());
      EXPECT_NE(page->Value("RUNTIME" + n).find(':'), std::string::npos);
    }
    // Exactly 20 entries, LIST0 to LIST19, so LIST20 stays empty.
    EXPECT_TRUE(page->Value("LIST20").empty());
  }
  EXPECT_NE(page1.Value("LIST0"), page2.Value("LIST0"));
  EXPECT_EQ(page2.Value("PAGE0"), "Previous");
  // A title as the stand-in's watch page names it, lengths as "m:ss".
  const std::string id = page1.Value("LIST0");
  const std::string json = Get(standIn_.Base() + "/api/video?v=" + id)->body;
  EXPECT_NE(json.find(page1.Value("TITLE0").substr(0, 5)), std::string::npos);
}

TEST_F(YtDlpServiceTest, StreamIsPassedOnInRangesWithItsLength) {
  StartService("tvsitesearch");
  const std::string id = Lines(Service("/search?SC_KEY=love&PAGE=1")->body).Value("LIST0");
  ASSERT_FALSE(id.empty());
  const std::string stream = StreamAddress(id);
  const auto whole = Get(stream);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200) << whole->body;
  // AAC preferred: the stand-in's M4A, byte for byte.
  EXPECT_EQ(whole->get_header_value("Content-Type"), "audio/mp4");
  EXPECT_EQ(whole->body, Get(standIn_.Base() + "/media/" + id + ".m4a")->body);
  EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(whole->body.size()));

  httplib::Client client(HostOf(stream));
  client.set_url_encode(false);
  // The inclusive range 100–199 is 100 bytes, which must equal the whole body's bytes from offset
  // 100.
  const auto part = client.Get(PathOf(stream).c_str(), {httplib::make_range_header({{100, 199}})});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, whole->body.substr(100, 100));

  const auto picture = Service("/vi/" + id + "/hqdefault.jpg");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->body, Get(standIn_.Base() + "/vi/" + id + "/hqdefault.jpg")->body);
}

TEST_F(YtDlpServiceTest, AnAddressRefusedWith403IsMadeAgainOnce) {
  StartService("tvsitesearch");
  const std::string id = Lines(Service("/search?SC_KEY=love&PAGE=1")->body).Value("LIST1");
  // The "forbiddenonce" fault makes the media address fail once with 403. The service must ask the
  // video API again, two /api/video requests in all, and still deliver the full M4A.
  ASSERT_TRUE(standIn_.SetFault(id, "forbiddenonce"));
  const auto stream = Get(StreamAddress(id));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->status, 200);
  EXPECT_EQ(stream->body, Get(standIn_.Base() + "/media/" + id + ".m4a")->body);
  EXPECT_EQ(StandInRequests("GET /api/video?v=" + id), 2) << standIn_.Log();
  EXPECT_EQ(StandInRequests("GET /media/" + id + ".m4a -> 403"), 1);
}

// The generic extractor reads a page with an HTML5 audio element and a stream's own address.
TEST_F(YtDlpServiceTest, GenericPagesAndDirectStreamsAreServed) {
  for (const char* prefix : {"tvembedsearch", "tvdirectsearch"}) {
    SCOPED_TRACE(prefix);
    // Each prefix gets a service of its own, replacing the one before.
    StartService(prefix);
    const std::string id = Lines(Service("/search?SC_KEY=love&PAGE=1")->body).Value("LIST0");
    ASSERT_FALSE(id.empty());
    const auto stream = Get(StreamAddress(id));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->status, 200);
    EXPECT_GT(stream->body.size(), 1000u);
    EXPECT_EQ(stream->get_header_value("Content-Length"), std::to_string(stream->body.size()));
  }
}

TEST_F(YtDlpServiceTest, SongsThatCannotBeTakenAreRefusedWithTheReason) {
  StartService("tvsitesearch");
  const NameValueList hits = Lines(Service("/search?SC_KEY=a&PAGE=1")->body);
  // Row i sets its fault on the song at LIST i, so the first result page needs at least four
  // entries. The two "signin" rows check that a single body carries both the kind and the site's
  // own message.
  const struct {
    const char* fault;
    const char* reason;
  } cases[] = {
      {"live", "is a live stream"},
      {"noaudio", "offers no audio"},
      {"signin", "YTDLP_REFUSED: [tunevalesite] "},
      {"signin", "Sign in to confirm you're not a bot"},  // the site's own words
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].fault);
    const std::string id = hits.Value("LIST" + std::to_string(i));
    ASSERT_TRUE(standIn_.SetFault(id, cases[i].fault));
    for (const std::string& service :
         {"/client/download.php?ID=" + id, "/watch?v=" + id, "/vi/" + id + "/hqdefault.jpg"}) {
      const auto answer = Service(service);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 502) << service;
      EXPECT_NE(answer->body.find(cases[i].reason), std::string::npos) << answer->body;
    }
  }
}

// Nothing the user types, and no id, becomes an option or a path: a keyword is searched for as
// it is; an id that is no id is refused before yt-dlp runs.
TEST_F(YtDlpServiceTest, UserTextStaysText) {
  StartService("tvsitesearch");
  const std::string watchAddress = standIn_.Base() + "/watch?v=" + StandInHits("a", 1)[0].first;
  for (const std::string& keyword :
       {std::string("--exec touch pwned"), std::string("-o ../x"), watchAddress}) {
    SCOPED_TRACE(keyword);
    const auto answer = Service("/search?SC_KEY=" + httplib::detail::encode_query_param(keyword));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_TRUE(Lines(answer->body).Value("LIST0").empty()) << "nothing has these words";
    EXPECT_EQ(Lines(answer->body).Value("SEARCHKEY"), HtmlEscape(keyword));
    EXPECT_EQ(
        StandInRequests("GET /api/search?page=1&q=" + httplib::detail::encode_query_param(keyword)),
        1)
        << standIn_.Log();
  }
  // Both paths are relative to the test's working directory: "--exec touch pwned" would create
  // "pwned", "-o ../x" would create "../x".
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("../x"));
  EXPECT_EQ(StandInRequests("/watch"), 0) << "the address was never opened";

  const int runs = StandInRequests("GET /api/");
  // These decode to "../x", "a/b", "..", "a b" and a newline.
  for (const char* id : {"..%2Fx", "a%2Fb", "..", "a%20b", "%0A"}) {
    const auto answer = Service(std::string("/client/download.php?ID=") + id);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << id << " " << answer->body;
  }
  EXPECT_EQ(Service("/vi/../hqdefault.jpg")->status, 404);
  EXPECT_EQ(StandInRequests("GET /api/"), runs);
}

// A fake yt-dlp that notes each run, answers --version as Debian's does, and then does what
// the test asks.
std::string FakeYtDlp(const test::TempDir& dir, const std::string& version,
                      const std::string& then) {
  // The runs file gets a line per start. --version is answered only when it is the second
  // argument; anything else runs the given commands.
  const std::string path = dir.Path("yt-dlp-fake");
  test::WriteFile(path, "#!/bin/sh\necho run >> '" + dir.Path("runs") +
                            "'\nif [ \"$2\" = --version ]; then echo " + version +
                            "; exit 0; fi\n" + then + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST_F(YtDlpServiceTest, AYtDlpThatFailsEndsTheSearchWithItsReason) {
  // The 30-second sleep outlasts --yt-dlp-seconds 2, giving YTDLP_TIMEOUT. The '<' and '>' of the
  // output come back as ‹ and ›, and the "2021.12.01" row reports a version too old.
  const struct {
    const char* version;
    const char* then;
    const char* reason;
  } cases[] = {
      {"2023.03.04", "sleep 30", "YTDLP_TIMEOUT: 2\n"},
      {"2023.03.04", "echo '<html>not json'", "YTDLP_FAILED: no readable answer: ‹html›not json"},
      {"2023.03.04",
       "echo 'WARNING: slow' >&2; echo 'ERROR: [youtube] x: Video unavailable' >&2; exit 1",
       "YTDLP_REFUSED: [youtube] x: Video unavailable"},
      {"2023.03.04",
       "echo 'ERROR: [youtube] x: Unable to download API page: <urlopen error [Errno -3] "
       "Temporary failure in name resolution>' >&2; exit 1",
       "YTDLP_OFFLINE: [youtube] x: Unable to download API page: ‹urlopen error [Errno -3] "
       "Temporary failure in name resolution›"},
      {"2023.03.04", "echo 'Traceback (most recent call last)' >&2; exit 3",
       "yt-dlp-fake ended with exit status 3: Traceback"},
      {"2021.12.01", "exit 0", "YTDLP_OLD: 2021.12.01\n"},
  };
  for (const auto& failure : cases) {
    SCOPED_TRACE(failure.then);
    // A fresh folder per case, so the runs file counts this case's starts only.
    test::TempDir fake;
    StartService("ytsearch", {"--yt-dlp-seconds", "2"},
                 FakeYtDlp(fake, failure.version, failure.then));
    const auto started = std::chrono::steady_clock::now();
    const auto answer = Service("/search?SC_KEY=love&PAGE=1");
    ASSERT_TRUE(answer);
    // Under ten seconds proves the 2-second limit ended the 30-second sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(answer->status, 502);
    EXPECT_NE(answer->body.find(failure.reason), std::string::npos) << answer->body;
    // The kind first, for the program to say it in the person's language.
    EXPECT_EQ(answer->body.rfind("YTDLP_", 0), 0u) << answer->body;
    // Asked again at once, as the program retries: the same answer without another run.
    const std::string runs = test::ReadFile(fake.Path("runs"));
    EXPECT_EQ(Service("/search?SC_KEY=love&PAGE=1")->body, answer->body);
    EXPECT_EQ(test::ReadFile(fake.Path("runs")), runs);
  }
  // A program path that does not exist is reported as YTDLP_MISSING with that exact path.
  StartService("ytsearch", {}, dir_.Path("no-such-yt-dlp"));
  const auto missing = Service("/search?SC_KEY=love&PAGE=1");
  EXPECT_EQ(missing->status, 502);
  EXPECT_EQ(missing->body, "YTDLP_MISSING: " + dir_.Path("no-such-yt-dlp") + "\n");
}

// Only the addresses the service hands out are served; nothing else runs yt-dlp.
TEST_F(YtDlpServiceTest, RequestsWithoutTheTokenAreRefused) {
  test::TempDir fake;
  StartService("ytsearch", {}, FakeYtDlp(fake, "2023.03.04", "exit 1"));
  const std::string host = HostOf(service_->Base());
  // The base's path beyond the host holds the token that every handed-out address needs.
  ASSERT_GT(service_->Base().size(), host.size() + 30) << "a token of 128 bits";
  // Each path is asked on the bare host, without the token or with "0000" in its place; get_video
  // is also tried with an empty and a made-up t.
  for (const char* path :
       {"/search?SC_KEY=love&PAGE=1", "/const.dat", "/client/download.php?ID=abc", "/watch?v=abc",
        "/vi/abc/hqdefault.jpg", "/0000/search?SC_KEY=love",
        "/get_video?video_id=abc&t=", "/get_video?video_id=abc&t=0000"}) {
    const auto answer = Get(host + std::string(path));
    ASSERT_TRUE(answer) << path;
    EXPECT_TRUE(answer->status == 403 || answer->status == 404) << path << " " << answer->status;
  }
  // The fake writes its runs file on every start, so its absence proves no refused request ran it.
  EXPECT_FALSE(std::filesystem::exists(fake.Path("runs")));
  // Its own constants point at itself, below the token.
  const std::string constants = Service("/const.dat")->body;
  // The constants must name search addresses that carry the service's full base, token included.
  EXPECT_NE(constants.find("URL.SearchURL=" + service_->Base() + "/search?"), std::string::npos);
}

}  // namespace
}  // namespace tunevale
