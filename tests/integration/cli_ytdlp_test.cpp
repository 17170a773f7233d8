/*
 * Runs the CLI against a service process that uses yt-dlp with the tunevalesite extractors to
 * search and fetch from the site process CliSiteTest starts; the CLI reaches the service through
 * TUNEVALE_SITE. The fixture's own service serves FLV streams, EveryContainerBecomesEveryFormat
 * starts one service for each other stream type, and TheServicesReasonsReachTheUser adds one whose
 * yt-dlp path does not exist. Downloads are checked with ffprobe, and the service's log shows that
 * the stream was fetched through /get_video.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_site_test.h"
#include "util/text.h"

namespace tunevale {
namespace {

// The command line against the yt-dlp services, which run Debian's yt-dlp on the stand-in
// site through its extractor plugin. The fixture's service takes the FLV streams; one test
// takes each of the others.
class CliYtDlpTest : public test::CliSiteTest {
 protected:
  // PYTHONPATH lets yt-dlp import the extractor plugin, and the other variable gives it the base
  // address of the fixture's site.
  CliYtDlpTest()
      : service_(
            {"--source", "yt-dlp", "--search-prefix", "tvsitesearch", "--extractors",
             "tunevalesite,tunevalesite:search", "--stream-ext", "flv"},
            {{"PYTHONPATH", TUNEVALE_YTDLP_PLUGIN_DIR}, {"TUNEVALE_STANDIN_SITE", site_.Base()}}) {}

  test::RunResult RunThroughService(const std::vector<std::string>& args) {
    // The fixture's environment with only TUNEVALE_SITE switched to the service; a run may take up
    // to 120 seconds.
    auto env = Env();
    env["TUNEVALE_SITE"] = service_.Base();
    return test::RunToEnd(Cli(args), env, std::chrono::seconds(120));
  }

  test::SiteProcess service_;
};

TEST_F(CliYtDlpTest, ASongFoundByYtDlpBecomesAnMp3) {
  const test::RunResult search = RunThroughService({"search", "love"});
  ASSERT_EQ(search.exitCode, 0) << search.output;
  // at(0) throws when search printed nothing, which fails the test instead of reading past the
  // end.
  const std::string first = SplitLines(search.stdoutText).at(0);
  EXPECT_NE(first.find("Love"), std::string::npos) << search.stdoutText;

  const std::string folder = dir_.Path("music");
  const test::RunResult download =
      RunThroughService({"download", "--to", folder, "--search", "love", "--entry", "0"});
  ASSERT_EQ(download.exitCode, 0) << download.output;
  const std::string file = Trim(download.stdoutText);
  ASSERT_TRUE(std::filesystem::exists(file)) << download.output;
  EXPECT_TRUE(file.ends_with(".mp3"));
  const test::RunResult probe =
      test::RunToEnd({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                      "stream=codec_name", "-of", "csv=p=0", file});
  // starts_with, because the csv line ends in a newline.
  EXPECT_TRUE(probe.stdoutText.starts_with("mp3")) << probe.stdoutText;
  // The service log shows the audio was fetched from the site's /get_video endpoint.
  EXPECT_TRUE(service_.WaitForLog("GET /get_video?"));
}

// The streams real sites serve, each made into every format the program writes.
TEST_F(CliYtDlpTest, EveryContainerBecomesEveryFormat) {
  struct Format {
    const char* name;
    const char* codec;
    const char* container;  // as ffprobe names the file's format
  };
  // ffprobe names an M4A file's format with a list that includes mov, which find matches.
  const Format formats[] = {{"mp3", "mp3", "mp3"}, {"aac", "aac", "aac"}, {"m4a", "aac", "mov"}};
  for (const char* stream : {"m4a", "webm", "mp3"}) {
    SCOPED_TRACE(stream);
    // Set up like the fixture's service except for --stream-ext, so only the stream type changes
    // between rounds.
    test::SiteProcess service(
        {"--source", "yt-dlp", "--search-prefix", "tvsitesearch", "--extractors",
         "tunevalesite,tunevalesite:search", "--stream-ext", stream},
        {{"PYTHONPATH", TUNEVALE_YTDLP_PLUGIN_DIR}, {"TUNEVALE_STANDIN_SITE", site_.Base()}});
    auto env = Env();
    env["TUNEVALE_SITE"] = service.Base();
    for (const Format& format : formats) {
      SCOPED_TRACE(format.name);
      // One folder per stream and format pair keeps the nine files apart.
      const std::string folder = dir_.Path(std::string("music-") + stream + "-" + format.name);
      const test::RunResult download =
          test::RunToEnd(Cli({"download", "--format", format.name, "--to", folder, "--search",
                              "love", "--entry", "1"}),
                         env, std::chrono::seconds(120));
      ASSERT_EQ(download.exitCode, 0) << download.output;
      const std::string file = Trim(download.stdoutText);
      const test::RunResult probe = test::RunToEnd(
          {"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
           "stream=codec_name:format=format_name,duration", "-of", "default=nw=1", file});
      EXPECT_NE(probe.stdoutText.find(std::string("codec_name=") + format.codec), std::string::npos)
          << probe.stdoutText;
      EXPECT_NE(probe.stdoutText.find(std::string("format_name=") + format.container),
                std::string::npos)
          << probe.stdoutText;
    }
    // Checked once per stream type, after all three formats were made from it.
    EXPECT_TRUE(service.WaitForLog("GET /get_video?"));
  }
}

// The service's reason reaches the user: a refused song fails its task with it, a failing
// search ends the command with it.
TEST_F(CliYtDlpTest, TheServicesReasonsReachTheUser) {
  const std::vector<std::string> lines =
      SplitLines(RunThroughService({"search", "love"}).stdoutText);
  ASSERT_FALSE(lines.empty());
  // "  0  ID    m:ss  Title"
  std::vector<std::string> first;
  for (std::string& word : [&] {
         std::vector<std::string> words;
         // Splitting on single spaces leaves empty words where columns are padded; dropping them
         // makes first[1] the ID column of the line shown above.
         SplitString(lines[0], ' ', words);
         return words;
       }()) {
    if (!word.empty()) first.push_back(std::move(word));
  }
  ASSERT_GE(first.size(), 2u);
  // Marks the first result live on the site, so fetching entry 0 is refused and the download ends
  // with code 1 and the service's reason.
  ASSERT_TRUE(site_.SetFault(first[1], "live"));
  const test::RunResult live = RunThroughService(
      {"download", "--to", dir_.Path("music"), "--search", "love", "--entry", "0"});
  EXPECT_EQ(live.exitCode, 1);
  EXPECT_NE(live.output.find("is a live stream"), std::string::npos) << live.output;

  // The yt-dlp path names nothing in the temporary folder, so every search through this service
  // fails.
  test::SiteProcess broken({"--source", "yt-dlp", "--yt-dlp", dir_.Path("no-yt-dlp")});
  auto env = Env();
  env["TUNEVALE_SITE"] = broken.Base();
  const test::RunResult search =
      test::RunToEnd(Cli({"search", "love"}), env, std::chrono::seconds(60));
  EXPECT_EQ(search.exitCode, 1);
  // In the person's words, with what to do.
  EXPECT_NE(search.output.find("yt-dlp, which finds the songs, is not installed (or “" +
                               dir_.Path("no-yt-dlp") + "” cannot be run)"),
            std::string::npos)
      << search.output;
  // The message also tells how to install yt-dlp.
  EXPECT_NE(search.output.find("sudo apt install yt-dlp"), std::string::npos) << search.output;
}

}  // namespace
}  // namespace tunevale
