// Songs of tunevale-site converted and tagged as the program does it, checked with ffprobe and
// mutagen.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <regex>

#include "encoding.h"
#include "support/conversion_rig.h"
#include "support/media_tools.h"
#include "support/site_process.h"
#include "util/name_value_list.h"
#include "util/url.h"

namespace tunevale {
namespace {

struct SiteSong {
  std::string id;
  SongTags tags;
  int seconds = 0;  // the length the site lists
  std::string streamPath;
};

class ConversionWithSiteTest : public testing::Test {
 protected:
  std::string Body(const std::string& pathAndQuery) {
    httplib::Client client(site_.Base());
    client.set_read_timeout(60, 0);
    const auto result = client.Get(pathAndQuery.c_str());
    EXPECT_TRUE(result && result->status == 200) << pathAndQuery;
    return result ? result->body : std::string();
  }

  // The ids on the first result page for the keyword.
  std::vector<std::string> Results(const std::string& keyword) {
    const std::string page = Body("/results?search_query=" + keyword + "&page=1");
    static const std::regex kEntry(R"re(v120WrapperInner"><a href="/watch\?v=([^"]+)")re");
    std::vector<std::string> ids;
    for (std::sregex_iterator it(page.begin(), page.end(), kEntry), end; it != end; ++it) {
      ids.push_back((*it)[1]);
    }
    return ids;
  }

  // A song with what its watch page tells.
  SiteSong Song(const std::string& id) {
    SiteSong song;
    song.id = id;
    const std::string watch = Body("/watch?v=" + song.id);
    static const std::regex kHeading("<h1>(.*)</h1>\n<p>(.*) &ndash; (.*)</p>");
    static const std::regex kFullscreen("var fullscreenUrl = '(/[^']*)';");
    std::smatch heading, fullscreen;
    EXPECT_TRUE(std::regex_search(watch, heading, kHeading));
    EXPECT_TRUE(std::regex_search(watch, fullscreen, kFullscreen));
    song.tags = {site::HtmlUnescape(heading.str(1)), site::HtmlUnescape(heading.str(2)),
                 site::HtmlUnescape(heading.str(3))};
    NameValueList params;
    ParseUrlParams(fullscreen.str(1), params, true);
    song.seconds = std::stoi(params.Value("l"));
    song.streamPath = "/get_video?video_id=" + params.Value("video_id") + "&t=" + params.Value("t");
    return song;
  }

  test::SiteProcess site_;
};

// Both formats, from streams with MP3 and with AAC audio, titles in Japanese, Greek and with an
// emoji, with the listed length and with a shorter limit.
TEST_F(ConversionWithSiteTest, SiteSongsBecomeTaggedMp3AndAacFiles) {
  // The first song at or after the entry whose title holds the text.
  const struct {
    std::string keyword;
    size_t entry;
    std::string inTitle;
    std::string type;
    int lengthSeconds;  // 0: the length the site lists
    std::string streamCodec;
  } cases[] = {
      {"夜", 0, "夜", "mp3", 0, ""}, {"Ωραία", 1, "Ωραία", "aac", 0, ""},
      {"🎵", 0, "🎵", "aac", 2, ""},   {"山田", 0, "", "mp3", 2, ""},
      {"", 9, "", "mp3", 0, "aac"},  // every tenth song of the catalogue has AAC audio
      {"", 19, "", "aac", 0, "aac"}, {"", 0, "", "aac", 0, "mp3"},
  };
  test::ConversionRig rig;
  const std::string downloads = rig.dir.Path("Downloading/");
  const std::string music = rig.dir.Path("Music/");
  std::filesystem::create_directories(downloads);
  std::filesystem::create_directories(music);
  std::vector<SiteSong> songs;
  std::vector<std::string> savePaths;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::vector<std::string> ids = Results(c.keyword);
    SiteSong song;
    for (size_t entry = c.entry; entry < ids.size() && song.id.empty(); ++entry) {
      song = Song(ids[entry]);
      if (song.tags.title.find(c.inTitle) == std::string::npos) song.id.clear();
    }
    ASSERT_FALSE(song.id.empty()) << c.keyword;
    const std::string name = "Song " + std::to_string(i) + "." + c.type;
    const std::string download = downloads + name + ".mtd";
    test::WriteFile(download, Body(song.streamPath));
    if (!c.streamCodec.empty()) {
      ASSERT_EQ(test::ProbeAudio(download)->codec, c.streamCodec) << song.id;
    }
    ASSERT_TRUE(rig.Start(download, music + name, c.type,
                          c.lengthSeconds ? c.lengthSeconds : song.seconds, song.tags));
    songs.push_back(song);
    savePaths.push_back(music + name);
  }
  ASSERT_TRUE(rig.WaitForReports(std::size(cases)));

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(savePaths[i] + ": " + songs[i].tags.title);
    EXPECT_EQ(rig.queue.reports[i].savePath, savePaths[i]);
    ASSERT_TRUE(rig.queue.reports[i].status) << rig.queue.reports[i].status.error;
    const auto audio = test::ProbeAudio(savePaths[i]);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, c.type);
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_NEAR(audio->bitRate, 64000, 64000 * 0.15);
    const int limit = c.lengthSeconds ? c.lengthSeconds : songs[i].seconds;
    EXPECT_LE(audio->seconds, limit);
    EXPECT_GT(audio->seconds, std::min(limit, 3) - 0.1);  // the site's streams last 3 s

    const auto tag = test::ReadId3(savePaths[i]);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->frames.at("TIT2").text, songs[i].tags.title);
    EXPECT_EQ(tag->frames.at("TPE1").text, songs[i].tags.artist);
    EXPECT_EQ(tag->frames.at("TALB").text, songs[i].tags.album);
  }
  EXPECT_EQ(test::FolderEntries(music).size(), std::size(cases));
}

}  // namespace
}  // namespace tunevale
