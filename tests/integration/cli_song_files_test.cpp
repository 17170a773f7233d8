// What the made files carry beyond their audio: the cover from the video's picture, the tag
// version players read, ReplayGain, and M4A as a format of its own. Made by the real
// tunevale-cli against tunevale-site, read back with mutagen, ffprobe and the id3v2 program.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/cli_site_test.h"
#include "support/media_tools.h"
#include "util/text.h"

namespace tunevale {
namespace {

using SongFilesTest = test::CliSiteTest;

double Decibels(const std::string& text) { return std::stod(text); }

// A cover as players want it: present, square, at most 500 pixels, and cut from the picture's
// middle (the site's pictures have dark bars at both sides).
void ExpectCover(const test::SongTagInfo& tag, const std::string& coverPath) {
  ASSERT_TRUE(tag.hasCover);
  const auto picture = test::ProbePicture(coverPath);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, picture->height);
  EXPECT_LE(picture->width, 500);
  EXPECT_GT(picture->cornerRed + picture->cornerGreen + picture->cornerBlue, 3 * 100)
      << "a corner of the cover comes from the picture's dark side bars";
}

TEST_F(SongFilesTest, EveryFormatCarriesItsTagsCoverAndReplayGain) {
  const struct {
    std::string format;
    int entry;
    std::string codec;
    std::string title, gain, peak;  // the keys of the tag
  } cases[] = {
      {"mp3", 0, "mp3", "TIT2", "TXXX:REPLAYGAIN_TRACK_GAIN", "TXXX:REPLAYGAIN_TRACK_PEAK"},
      {"aac", 1, "aac", "TIT2", "TXXX:REPLAYGAIN_TRACK_GAIN", "TXXX:REPLAYGAIN_TRACK_PEAK"},
      {"m4a", 2, "aac", "\xC2\xA9nam", "----:com.apple.iTunes:replaygain_track_gain",
       "----:com.apple.iTunes:replaygain_track_peak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string folder = dir_.Path("music-" + c.format);
    const test::RunResult result =
        Run({"download", "--format", c.format, "--to", folder, "--artist", "Αθηνά", "--album",
             "東京の夜", "--search", "love", "--entry", std::to_string(c.entry)});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("no cover"), std::string::npos) << result.output;
    const std::string file = Trim(result.stdoutText);
    ASSERT_TRUE(file.ends_with("." + c.format)) << file;
    const auto audio = test::ProbeAudio(file);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, c.codec);
    EXPECT_EQ(audio->sampleRate, 44100);

    const std::string cover = dir_.Path("cover-" + c.format + ".jpg");
    auto tag = test::ReadSongTag(file, cover);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->version, c.format == "m4a" ? "mp4" : "2.4");
    EXPECT_TRUE(StartsWithText(tag->texts[c.title], "Love")) << tag->texts[c.title];
    ExpectCover(*tag, cover);

    // The gain brings the song to -18 LUFS as ffmpeg measures it; the peak is a sample's.
    ASSERT_TRUE(tag->texts.count(c.gain) && tag->texts.count(c.peak));
    EXPECT_TRUE(tag->texts[c.gain].ends_with(" dB")) << tag->texts[c.gain];
    const double peak = std::stod(tag->texts[c.peak]);
    EXPECT_GT(peak, 0.3);
    EXPECT_LT(peak, 0.45);    // the site's tunes peak at 0.4
    if (c.format != "mp3") {  // LAME's output is a little quieter than its input
      const auto loudness = test::IntegratedLoudness(file);
      ASSERT_TRUE(loudness);
      EXPECT_NEAR(Decibels(tag->texts[c.gain]), -18.0 - *loudness, 0.5);
    }
    if (c.format == "m4a") {
      const std::vector<std::string> boxes = test::Mp4TopLevelBoxes(file);
      const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
      const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
      ASSERT_NE(mdat, boxes.end());
      EXPECT_LT(moov, mdat) << "the index comes before the audio";
      EXPECT_EQ(tag->texts["\xC2\xA9"
                           "ART"],
                "Αθηνά");
      EXPECT_EQ(tag->texts["\xC2\xA9"
                           "alb"],
                "東京の夜");
    } else {
      // A second reader: ffprobe's own ID3v2.4 parser.
      const test::RunResult probe =
          test::RunToEnd({"ffprobe", "-v", "error", "-show_entries", "format_tags=artist,album",
                          "-of", "default=nw=1", file});
      EXPECT_NE(probe.stdoutText.find("TAG:artist=Αθηνά"), std::string::npos) << probe.output;
      EXPECT_NE(probe.stdoutText.find("TAG:album=東京の夜"), std::string::npos) << probe.output;
    }
  }
  // The saved queue keeps the format as it keeps any other: its type and its path.
  const std::string saved = test::ReadFile(dir_.Path("machine/tunevale/downloadlist.sav"));
  EXPECT_NE(saved.find("ConvertType=m4a"), std::string::npos);
}

TEST_F(SongFilesTest, Id3Version23WritesWideTextsAsUtf16ThatBothReadersRead) {
  test::WriteFile(dir_.Path("machine/tunevale/Setting.dat"),
                  "[setting]\r\nID3Version=3\r\nReplayGain=0\r\n");
  const std::string title = "Ωραία 東京の夜 🎵";
  const std::string catalogue = Catalogue().front().first;
  for (const std::string format : {"mp3", "aac"}) {
    SCOPED_TRACE(format);
    const std::string folder = dir_.Path("music-" + format);
    const test::RunResult result =
        Run({"download", "--format", format, "--to", folder, "--artist", "Zoë", "--id", catalogue,
             "--title", title + " " + format, "--seconds", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string file = Trim(result.stdoutText);
    auto tag = test::ReadId3(file);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->version, "2.3");
    EXPECT_EQ(tag->frames["TIT2"].text, title + " " + format);
    EXPECT_EQ(tag->frames["TIT2"].encoding, 1) << "UTF-16 with a byte order mark";
    EXPECT_EQ(tag->frames["TPE1"].text, "Zoë");
    EXPECT_EQ(tag->frames["TPE1"].encoding, 0) << "ISO-8859-1 where it does";
    EXPECT_TRUE(tag->frames.count("APIC:"));
    EXPECT_FALSE(tag->frames.count("TXXX:REPLAYGAIN_TRACK_GAIN")) << "ReplayGain is off";
    // id3lib reads only up to ID3v2.3.
    const std::string listed = test::Id3v2List(file);
    EXPECT_NE(listed.find("TIT2 (Title/songname/content description): " + title + " " + format),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("APIC (Attached picture)"), std::string::npos) << listed;
    EXPECT_TRUE(test::ProbeAudio(file));
  }
}

// A picture that is no image, far too large, missing, or never ends: the song is made without
// a cover, and the reason is told.
TEST_F(SongFilesTest, APictureThatCannotBeHadGivesAFileWithoutACover) {
  const struct {
    std::string fault;
    std::string reason;
  } cases[] = {
      {"garbage", "not in an image format"},
      {"huge", "no cover"},
      {"404", "404"},
      {"trickle", "no cover"},
  };
  const auto songs = Catalogue();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.fault);
    ASSERT_TRUE(site_.SetFault("picture", c.fault));
    const test::RunResult result =
        Run({"download", "--format", i % 2 ? "m4a" : "mp3", "--to", dir_.Path("music"), "--id",
             songs[i].first, "--title", "Song " + c.fault, "--seconds", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("no cover"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    const std::string file = Trim(result.stdoutText);
    ASSERT_TRUE(test::ProbeAudio(file));
    auto tag = test::ReadSongTag(file, dir_.Path("cover.jpg"));
    ASSERT_TRUE(tag);
    EXPECT_FALSE(tag->hasCover);
    EXPECT_FALSE(tag->texts.empty());
  }
}

}  // namespace
}  // namespace tunevale
