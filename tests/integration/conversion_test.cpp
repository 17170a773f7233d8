// Songs of tunevale-site converted and tagged as the program does it, checked with ffprobe and
// mutagen.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <optional>

#include "encoding.h"
#include "support/child_process.h"
#include "support/conversion_rig.h"
#include "support/media_tools.h"
#include "support/site_process.h"
#include "util/name_value_list.h"
#include "util/regex.h"
#include "util/url.h"

namespace tunevale {
namespace {

// What a test learns of a song from its watch page: the tags from the heading, the listed length
// and the stream request built from the fullscreen link.
struct SiteSong {
  std::string id;
  SongTags tags;
  int seconds = 0;  // the length the site lists
  std::string streamPath;
};

class ConversionWithSiteTest : public testing::Test {
 protected:
  std::string Body(const std::string& pathAndQuery) {
    // A failed request or a status other than 200 marks the test failed but still returns an empty
    // body, so callers go on and fail at their own checks; reads may take 60 seconds.
    httplib::Client client(site_.Base());
    client.set_read_timeout(60, 0);
    const auto result = client.Get(pathAndQuery.c_str());
    EXPECT_TRUE(result && result->status == 200) << pathAndQuery;
    return result ? result->body : std::string();
  }

  // The ids on the first result page for the keyword.
  std::vector<std::string> Results(const std::string& keyword) {
    const std::string page = Body("/results?search_query=" + keyword + "&page=1");
    // Compiled once; group 1 of each match is the id in a result's watch link, collected in page
    // order.
    static const Regex kEntry =
        *Regex::Compile(R"re(v120WrapperInner"><a href="/watch\?v=([^"]+)")re");
    std::vector<std::string> ids;
    for (const RegexMatch& entry : kEntry.AllMatches(page)) ids.push_back(entry.Group(1));
    return ids;
  }

  // A song with what its watch page tells.
  SiteSong Song(const std::string& id) {
    SiteSong song;
    song.id = id;
    const std::string watch = Body("/watch?v=" + song.id);
    // Group 1 is the title and groups 2 and 3 the two names around the en dash, set into SongTags
    // in the order the later TIT2, TPE1 and TALB checks compare.
    static const Regex kHeading = *Regex::Compile("<h1>(.*)</h1>\n<p>(.*) &ndash; (.*)</p>");
    static const Regex kFullscreen = *Regex::Compile("var fullscreenUrl = '(/[^']*)';");
    const std::optional<RegexMatch> heading = kHeading.Match(watch);
    const std::optional<RegexMatch> fullscreen = kFullscreen.Match(watch);
    EXPECT_TRUE(heading);
    EXPECT_TRUE(fullscreen);
    // value_or lets the test go on past a missing heading, already marked failed above, instead of
    // throwing.
    const RegexMatch tags = heading.value_or(RegexMatch());
    song.tags = {site::HtmlUnescape(tags.Group(1)), site::HtmlUnescape(tags.Group(2)),
                 site::HtmlUnescape(tags.Group(3))};
    NameValueList params;
    ParseUrlParams(fullscreen ? fullscreen->Group(1) : std::string(), params, true);
    // l is read as the listed length in seconds; video_id and t go into the /get_video request
    // that returns the stream.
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
    // Index on the result page where the search for a matching title starts.
    size_t entry;
    std::string inTitle;
    // The output format handed to the rig, also the expected codec.
    std::string type;
    int lengthSeconds;  // 0: the length the site lists
    // When not empty, the codec the fetched stream must have before it is converted.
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
    // Steps on from entry until a title holds inTitle; an empty inTitle matches the first song
    // tried. Clearing the id rejects a song and keeps the loop going.
    for (size_t entry = c.entry; entry < ids.size() && song.id.empty(); ++entry) {
      song = Song(ids[entry]);
      if (song.tags.title.find(c.inTitle) == std::string::npos) song.id.clear();
    }
    ASSERT_FALSE(song.id.empty()) << c.keyword;
    const std::string name = "Song " + std::to_string(i) + "." + c.type;
    const std::string download = downloads + name + ".mtd";
    // The stream is saved under the .mtd name the rig converts from.
    test::WriteFile(download, Body(song.streamPath));
    if (!c.streamCodec.empty()) {
      ASSERT_EQ(test::ProbeAudio(download)->codec, c.streamCodec) << song.id;
    }
    // All conversions are started before any wait, and the checks below expect the reports in the
    // order they were started.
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
    // Within 15% of 64000 bit/s, that is from 54400 to 73600.
    EXPECT_NEAR(audio->bitRate, 64000, 64000 * 0.15);
    const int limit = c.lengthSeconds ? c.lengthSeconds : songs[i].seconds;
    EXPECT_LE(audio->seconds, limit);
    // With a limit of 2 the floor is 1.9 s; with a listed length of 3 or more it is 2.9 s, just
    // under the 3-second stream.
    EXPECT_GT(audio->seconds, std::min(limit, 3) - 0.1);  // the site's streams last 3 s

    const auto tag = test::ReadId3(savePaths[i]);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->frames.at("TIT2").text, songs[i].tags.title);
    EXPECT_EQ(tag->frames.at("TPE1").text, songs[i].tags.artist);
    EXPECT_EQ(tag->frames.at("TALB").text, songs[i].tags.album);
  }
  // Music holds exactly one file per case, so nothing else is left beside the songs.
  EXPECT_EQ(test::FolderEntries(music).size(), std::size(cases));
}

// The audio packets of a file as they are stored, not decoded.
std::string PacketsMd5(const std::string& path) {
  // The md5 muxer over packets taken with -c copy hashes the stored audio, so equal hashes mean
  // the audio was copied rather than encoded again.
  return test::RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-c",
                         "copy", "-f", "md5", "-"})
      .stdoutText;
}

// Audio already as asked is copied; the loudness of every song is measured, silence has none,
// a clipping song peaks at full scale, a variable bit rate comes out whole.
TEST_F(ConversionWithSiteTest, EverySongGivesAValidFileWithItsLoudness) {
  // With the rig at 128, the silence file made at 128k already matches and is expected to be
  // copied.
  test::ConversionRig rig(128);
  const std::string music = rig.dir.Path("Music/");
  const std::string inputs = rig.dir.Path("in/");
  std::filesystem::create_directories(music);
  std::filesystem::create_directories(inputs);
  const std::vector<std::string> ids = Results("");
  const SiteSong mp3Song = Song(ids[0]);
  const SiteSong aacSong = Song(ids[9]);  // every tenth song of the catalogue has AAC audio
  test::WriteFile(inputs + "mp3.flv", Body(mp3Song.streamPath));
  test::WriteFile(inputs + "aac.flv", Body(aacSong.streamPath));
  // MakeFlv's result is compared with an empty string, so it must be empty for the input to be
  // used; volume=0 makes the audio silent.
  ASSERT_EQ(test::MakeFlv(inputs + "silence.flv", 3,
                          {"-af", "volume=0", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100",
                           "-ac", "2"}),
            "");
  // Raising uncompressed audio by 30 dB drives it into clipping, so its peak must reach at least
  // 0.99.
  ASSERT_EQ(test::MakeFlv(inputs + "clipping.flv", 3,
                          {"-af", "volume=30dB", "-c:a", "pcm_s16le", "-ar", "44100", "-ac", "2"}),
            "");
  // -q:a 0 makes LAME encode with a variable bit rate.
  ASSERT_EQ(test::MakeFlv(inputs + "vbr.flv", 5,
                          {"-c:a", "libmp3lame", "-q:a", "0", "-ar", "44100", "-ac", "2"}),
            "");

  const struct {
    std::string input, type;
    int lengthSeconds;
    // Whether the output's packets must equal the input's; only checked when the length is not
    // limited.
    bool copied;
    bool silent;
    double minPeak;
  } cases[] = {
      {"mp3", "mp3", 0, true, false, 0.3},        {"aac", "mp3", 0, false, false, 0.3},
      {"mp3", "m4a", 2, false, false, 0.3},       {"silence", "mp3", 0, true, true, 0},
      {"clipping", "aac", 0, false, false, 0.99}, {"vbr", "mp3", 3, true, false, 0.08},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    ASSERT_TRUE(rig.Start(inputs + c.input + ".flv", music + std::to_string(i) + "." + c.type,
                          c.type, c.lengthSeconds, {"Song " + c.input, "", "", ""}));
  }
  ASSERT_TRUE(rig.WaitForReports(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string file = music + std::to_string(i) + "." + c.type;
    SCOPED_TRACE(c.input + " to " + c.type);
    ASSERT_TRUE(rig.queue.reports[i].status) << rig.queue.reports[i].status.error;
    const auto audio = test::ProbeAudio(file);
    const auto source = test::ProbeAudio(inputs + c.input + ".flv");
    ASSERT_TRUE(audio && source);
    EXPECT_EQ(audio->codec, c.type == "m4a" ? "aac" : c.type);
    // The packet comparison holds only without a limit; a cut file is checked against its limit
    // instead.
    if (c.lengthSeconds == 0) {
      EXPECT_EQ(PacketsMd5(file) == PacketsMd5(inputs + c.input + ".flv"), c.copied)
          << "copied, not encoded again";
    } else {
      EXPECT_LE(audio->seconds, c.lengthSeconds);
    }
    // At least the limit, or the source's own length, less 0.2 s: the vbr case cut to 3 s from a
    // 5-second source must last over 2.8 s.
    EXPECT_GT(audio->seconds, (c.lengthSeconds ? c.lengthSeconds : source->seconds) - 0.2);

    test::SongTagInfo tag = *test::ReadSongTag(file, rig.dir.Path("cover.jpg"));
    const bool mp4 = c.type == "m4a";
    EXPECT_EQ(tag.texts[mp4 ? "\xC2\xA9nam" : "TIT2"], "Song " + c.input);
    const std::string gainKey =
        mp4 ? "----:com.apple.iTunes:replaygain_track_gain" : "TXXX:REPLAYGAIN_TRACK_GAIN";
    const std::string peakKey =
        mp4 ? "----:com.apple.iTunes:replaygain_track_peak" : "TXXX:REPLAYGAIN_TRACK_PEAK";
    // Silence has no measurable loudness, so no gain is written and its peak is not checked.
    if (c.silent) {
      EXPECT_FALSE(tag.texts.count(gainKey)) << "silence has no gain";
      continue;
    }
    ASSERT_TRUE(tag.texts.count(gainKey) && tag.texts.count(peakKey));
    EXPECT_GE(std::stod(tag.texts[peakKey]), c.minPeak);
    // Measured on what goes to the encoder: the file's audio when copied, the stream's when
    // encoded (an encoder may change the loudness a little).
    const auto loudness =
        test::IntegratedLoudness(c.copied || mp4 ? file : inputs + c.input + ".flv");
    ASSERT_TRUE(loudness);
    // Only uncut files are compared: the gain is -18 minus the loudness, so a song at -14 LUFS
    // should carry about -4 dB, within 0.5 dB.
    if (c.lengthSeconds == 0) {
      EXPECT_NEAR(std::stod(tag.texts[gainKey]), -18.0 - *loudness, 0.5);
    }
  }
}

// An hour of AAC at 128 kbit/s (ten seconds joined 360 times) becomes an M4A whose index comes
// first, so that a player starts it at once.
TEST(ConversionTest, AnHourLongM4aHasItsIndexFirst) {
  test::ConversionRig rig(128);
  const std::string ten = rig.dir.Path("ten.flv");
  const std::string hour = rig.dir.Path("hour.flv");
  ASSERT_EQ(test::MakeFlv(ten, 10, {"-c:a", "aac", "-b:a", "128k", "-ar", "44100", "-ac", "2"}),
            "");
  std::string list;
  // The concat list names the same ten-second file 360 times: 360 × 10 s = 3600 s.
  for (int i = 0; i < 360; ++i) list += "file '" + ten + "'\n";
  test::WriteFile(rig.dir.Path("hour.txt"), list);
  // -safe 0 lets concat take the absolute paths in the list, and -c copy joins the parts without
  // encoding them.
  ASSERT_EQ(test::RunFfmpeg({"-f", "concat", "-safe", "0", "-i", rig.dir.Path("hour.txt"), "-c",
                             "copy", "-f", "flv"},
                            hour),
            "");
  const std::string file = rig.dir.Path("hour.m4a");
  ASSERT_TRUE(rig.Start(hour, file, "m4a", 0, {"Hour", "", "", ""}));
  ASSERT_TRUE(rig.WaitForReports(1));
  ASSERT_TRUE(rig.queue.reports[0].status) << rig.queue.reports[0].status.error;
  const std::vector<std::string> boxes = test::Mp4TopLevelBoxes(file);
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  // The moov box must exist, and sit before mdat, so the index can be read before the hour of
  // audio.
  ASSERT_NE(moov, boxes.end());
  EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat"));
  const test::RunResult probe = test::RunToEnd(
      {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
  // The joined file must last 3600 s, give or take 10 s.
  EXPECT_NEAR(std::stod(probe.stdoutText), 3600.0, 10.0);
  test::SongTagInfo tag = *test::ReadSongTag(file, rig.dir.Path("cover.jpg"));
  EXPECT_EQ(tag.texts["\xC2\xA9nam"], "Hour");
  // Even an hour of audio gets its ReplayGain tag.
  EXPECT_TRUE(tag.texts.count("----:com.apple.iTunes:replaygain_track_gain"));
}

}  // namespace
}  // namespace tunevale
