#include "pipeline/id3_tagger.h"

#include <gtest/gtest.h>

#include "support/media_tools.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::TempDir;

constexpr int kLatin1 = 0;
constexpr int kUtf8 = 3;

// The tag put in front of an MP3 without one, as the converter begins its files.
class Id3TaggerTest : public testing::Test {
 protected:
  Id3TaggerTest() {
    EXPECT_EQ(test::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=1", "-c:a",
                               "libmp3lame", "-write_xing", "0", "-id3v2_version", "0"},
                              bare_),
              "");
    audio_ = test::ReadFile(bare_);
  }

  std::optional<test::Id3Tag> Tagged(const std::string& title, const std::string& artist,
                                     const std::string& album) {
    const std::string file = dir_.Path("song.mp3");
    test::WriteFile(file, RenderID3Tag({title, artist, album, "Lavf-test"}, 4) + audio_);
    return test::ReadId3(file);
  }

  TempDir dir_;
  const std::string bare_ = dir_.Path("bare.mp3");
  std::string audio_;
};

TEST_F(Id3TaggerTest, TextsReadBackUnchangedInLatin1OrUtf8) {
  const struct {
    std::string title, artist, album;
    int titleEncoding, artistEncoding, albumEncoding;
  } cases[] = {
      {"Love 🎵", "Zoë & Zeno", "東京の夜", kUtf8, kLatin1, kUtf8},
      {"Golden Road – Ça va", "Αθηνά Σπύρου", "Night Drive", kUtf8, kUtf8, kLatin1},
      {"Café del Mar", "山田 花子", "100% \"Pure\" <Hits>", kLatin1, kUtf8, kLatin1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto tag = Tagged(c.title, c.artist, c.album);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->version, "2.4");
    EXPECT_EQ(tag->frames.at("TIT2").text, c.title);
    EXPECT_EQ(tag->frames.at("TPE1").text, c.artist);
    EXPECT_EQ(tag->frames.at("TALB").text, c.album);
    EXPECT_EQ(tag->frames.at("TIT2").encoding, c.titleEncoding);
    EXPECT_EQ(tag->frames.at("TPE1").encoding, c.artistEncoding);
    EXPECT_EQ(tag->frames.at("TALB").encoding, c.albumEncoding);
    EXPECT_EQ(tag->frames.at("TSSE").text, "Lavf-test");
    EXPECT_EQ(tag->frames.size(), 4u);
  }
  // A reader skips the tag, padding included, and finds the audio as it was.
  const auto before = test::ProbeAudio(bare_);
  const auto after = test::ProbeAudio(dir_.Path("song.mp3"));
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->decodedMd5, before->decodedMd5);
}

TEST_F(Id3TaggerTest, AnEmptyTextHasNoFrame) {
  auto tag = Tagged("New Title", "", "Album");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->frames.at("TIT2").text, "New Title");
  EXPECT_FALSE(tag->frames.count("TPE1"));
  EXPECT_EQ(tag->frames.at("TALB").text, "Album");

  tag = Tagged("", "", "");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->frames.size(), 1u);  // the software's frame alone
}

// The tag at the start of a file is written before the loudness is known and again, in the
// same room, once it is: the second tag fits the first's room whatever the measurement.
TEST_F(Id3TaggerTest, TheFinalTagFillsTheRoomReservedForIt) {
  SongTagContent content{"Ωραία 🎵", "Zoë", "Album", "Lavf-test", "", kWidestReplayGain};
  for (const int version : {3, 4}) {
    SCOPED_TRACE(version);
    const size_t room = RenderID3Tag(content, version).size();
    for (const ReplayGainValues gain : {ReplayGainValues{-7.5, 0.4}, ReplayGainValues{123.0, 40.0},
                                        ReplayGainValues{-0.004, 1.0}}) {
      content.replayGain = gain;
      const std::string tag = RenderID3TagOfSize(content, version, room);
      ASSERT_EQ(tag.size(), room);
      const std::string file = dir_.Path("song.mp3");
      test::WriteFile(file, tag + audio_);
      const auto read = test::ReadId3(file);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->version, "2." + std::to_string(version));
      EXPECT_EQ(read->frames.at("TIT2").text, "Ωραία 🎵");
      EXPECT_EQ(read->frames.at("TIT2").encoding, version == 3 ? 1 : 3);
      EXPECT_EQ(read->frames.at("TXXX:REPLAYGAIN_TRACK_GAIN").text, ReplayGainText(gain.gainDb));
      EXPECT_EQ(read->frames.at("TXXX:REPLAYGAIN_TRACK_PEAK").text, ReplayPeakText(gain.peak));
    }
    content.replayGain = kWidestReplayGain;
  }
  // Texts that grew cannot go in; the caller says so instead of cutting the audio.
  content.title += " and more";
  EXPECT_EQ(RenderID3TagOfSize(content, 4, RenderID3Tag({"x"}, 4).size()), "");
}

}  // namespace
}  // namespace tunevale
