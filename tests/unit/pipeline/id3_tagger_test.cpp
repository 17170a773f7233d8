#include "pipeline/id3_tagger.h"

#include <gtest/gtest.h>

#include "support/media_tools.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::TempDir;

constexpr int kLatin1 = 0;
constexpr int kUtf16 = 1;
constexpr int kUtf8 = 3;

// An MP3 whose tag has the given version and frames the tagger must keep.
std::string MakeTaggedMp3(const TempDir& dir, const std::string& name, int version) {
  const std::string path = dir.Path(name);
  const std::string error = test::RunFfmpeg(
      {"-f", "lavfi", "-i", "sine=frequency=330:duration=1", "-c:a", "libmp3lame", "-id3v2_version",
       std::to_string(version), "-metadata", "title=Old Title", "-metadata", "artist=Old Artist",
       "-metadata", "comment=Keep me", "-metadata", "genre=Jazz"},
      path);
  EXPECT_EQ(error, "");
  return path;
}

TEST(Id3TaggerTest, TextsReadBackUnchangedInTheTagsOwnVersion) {
  const struct {
    int version;
    std::string title, artist, album;
    int titleEncoding, artistEncoding, albumEncoding;
  } cases[] = {
      {3, "Café del Mar", "山田 花子", "Ελληνικά Τραγούδια", kLatin1, kUtf16, kUtf16},
      {3, "Love 🎵", "Zoë & Zeno", "Rock & Roll", kUtf16, kLatin1, kLatin1},
      {4, "Love 🎵", "Zoë & Zeno", "東京の夜", kUtf8, kLatin1, kUtf8},
      {4, "Golden Road – Ça va", "Αθηνά Σπύρου", "Night Drive", kUtf8, kUtf8, kLatin1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + " in 2." + std::to_string(c.version));
    const std::string file = MakeTaggedMp3(dir, "song.mp3", c.version);
    const auto audioBefore = test::ProbeAudio(file);
    ASSERT_TRUE(audioBefore);

    ASSERT_TRUE(WriteID3Tags(file, c.title, c.artist, c.album));
    const auto tag = test::ReadId3(file);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->version, "2." + std::to_string(c.version));
    EXPECT_EQ(tag->frames.at("TIT2").text, c.title);
    EXPECT_EQ(tag->frames.at("TPE1").text, c.artist);
    EXPECT_EQ(tag->frames.at("TALB").text, c.album);
    EXPECT_EQ(tag->frames.at("TIT2").encoding, c.titleEncoding);
    EXPECT_EQ(tag->frames.at("TPE1").encoding, c.artistEncoding);
    EXPECT_EQ(tag->frames.at("TALB").encoding, c.albumEncoding);
    // The frames the tagger does not own stay, and so does the audio.
    EXPECT_EQ(tag->frames.at("TXXX").text, "Keep me");
    EXPECT_EQ(tag->frames.at("TCON").text, "Jazz");
    EXPECT_TRUE(tag->frames.count("TSSE"));
    const auto audioAfter = test::ProbeAudio(file);
    ASSERT_TRUE(audioAfter);
    EXPECT_EQ(audioAfter->decodedMd5, audioBefore->decodedMd5);
  }
}

TEST(Id3TaggerTest, AnEmptyTextRemovesItsFrame) {
  TempDir dir;
  const std::string file = MakeTaggedMp3(dir, "song.mp3", 4);
  ASSERT_TRUE(WriteID3Tags(file, "New Title", "", "Album"));
  auto tag = test::ReadId3(file);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->frames.at("TIT2").text, "New Title");
  EXPECT_FALSE(tag->frames.count("TPE1"));
  EXPECT_EQ(tag->frames.at("TALB").text, "Album");

  ASSERT_TRUE(WriteID3Tags(file, "", "", ""));
  tag = test::ReadId3(file);
  ASSERT_TRUE(tag);
  EXPECT_FALSE(tag->frames.count("TIT2"));
  EXPECT_FALSE(tag->frames.count("TALB"));
  EXPECT_EQ(tag->frames.at("TXXX").text, "Keep me");
}

TEST(Id3TaggerTest, AFileWithoutATagAtItsStartIsLeftAsItIs) {
  TempDir dir;
  const std::string bare = dir.Path("bare.mp3");
  ASSERT_EQ(test::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame",
                             "-write_xing", "0", "-id3v2_version", "0"},
                            bare),
            "");
  const std::string bytes = test::ReadFile(bare);
  const Status status = WriteID3Tags(bare, "Title", "Artist", "Album");
  EXPECT_FALSE(status);
  EXPECT_NE(status.error.find("ID3v2"), std::string::npos) << status.error;
  EXPECT_EQ(test::ReadFile(bare), bytes);

  const Status missing = WriteID3Tags(dir.Path("deleted.mp3"), "Title", "Artist", "Album");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;
  EXPECT_FALSE(WriteID3Tags(dir.Path(""), "Title", "Artist", "Album"));
}

}  // namespace
}  // namespace tunevale
