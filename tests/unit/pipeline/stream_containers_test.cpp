// Streams in the containers the video sites serve, made by the ffmpeg program, converted to
// every format through the real converter.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/child_process.h"
#include "support/conversion_rig.h"
#include "support/media_tools.h"

namespace tunevale {
namespace {

// A 3 s tone in each container, as a site serves it.
struct SiteStreams {
  struct Stream {
    std::string name;
    std::string path;
    std::string codec;     // ffprobe's name of its audio codec
    std::string copiedTo;  // the formats its audio goes into as it is, at 128 kbit/s asked
  };

  SiteStreams() {
    const std::vector<std::string> tone{"-f",  "lavfi", "-i",  "sine=frequency=440:duration=3",
                                        "-ac", "2",     "-ar", "44100"};
    const struct {
      const char* name;
      const char* codec;
      const char* copiedTo;
      std::vector<std::string> args;
    } recipes[] = {
        {"index-first.m4a",
         "aac",
         "aac m4a",
         {"-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart"}},
        {"index-last.m4a", "aac", "aac m4a", {"-c:a", "aac", "-b:a", "128k"}},
        {"160k.m4a", "aac", "", {"-c:a", "aac", "-b:a", "160k"}},
        {"opus.webm", "opus", "", {"-ar", "48000", "-c:a", "libopus", "-b:a", "96k"}},
        {"song.mp3", "mp3", "mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"vorbis.ogg", "vorbis", "", {"-c:a", "libvorbis", "-q:a", "4"}},
        // Listed at 130 kbit/s, which counts as the 128 asked.
        {"adts.aac", "aac", "aac m4a", {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}},
    };
    for (const auto& recipe : recipes) {
      std::vector<std::string> args = tone;
      args.insert(args.end(), recipe.args.begin(), recipe.args.end());
      const std::string path = dir.Path(recipe.name);
      if (const std::string error = test::RunFfmpeg(args, path); !error.empty()) {
        throw std::runtime_error(error);
      }
      streams.push_back({recipe.name, path, recipe.codec, recipe.copiedTo});
    }
  }

  test::TempDir dir;
  std::vector<Stream> streams;
};

const SiteStreams& Streams() {
  static const SiteStreams streams;
  return streams;
}

constexpr char kWatchPage[] = "https://video.example/watch?v=x1&list=y";

// The length ffprobe gives the file: its audio without the lead-in the file marks.
std::string Duration(const std::string& path) {
  return test::RunToEnd(
             {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path})
      .stdoutText;
}

// Every container to every format; AAC at the asked bit rate is copied into M4A and ADTS, packet
// for packet, and so is MP3 into MP3; the lead-in an M4A marks stays marked. The tag keeps the
// video's watch page as the song's source.
TEST(StreamContainersTest, EveryContainerBecomesEveryFormat) {
  test::ConversionRig rig(128);
  const std::string music = rig.dir.Path("Music/");
  std::filesystem::create_directories(music);
  struct Case {
    const SiteStreams::Stream* stream;
    std::string type;
    std::string savePath;
  };
  std::vector<Case> cases;
  for (const SiteStreams::Stream& stream : Streams().streams) {
    for (const std::string type : {"mp3", "aac", "m4a"}) {
      const std::string savePath = music + stream.name + "." + type;
      ASSERT_TRUE(
          rig.Start(stream.path, savePath, type, 0, {"Title", "Artist", "", "", kWatchPage}))
          << savePath;
      cases.push_back({&stream, type, savePath});
    }
  }
  ASSERT_TRUE(rig.WaitForReports(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.savePath);
    ASSERT_TRUE(rig.queue.reports[i].status) << rig.queue.reports[i].status.error;
    const auto audio = test::ProbeAudio(c.savePath);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, c.type == "mp3" ? "mp3" : "aac");
    EXPECT_EQ(audio->format, c.type == "mp3"   ? "mp3"
                             : c.type == "aac" ? "aac"
                                               : "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_NEAR(audio->seconds, 3.0, 0.1);
    const bool copied = c.stream->copiedTo.find(c.type) != std::string::npos;
    // ADTS frames are read with their headers, which the payloads are compared without.
    const std::string filter = c.stream->codec == "aac" ? "aac_adtstoasc" : "";
    EXPECT_EQ(test::AudioPacketHashes(c.savePath, filter) ==
                  test::AudioPacketHashes(c.stream->path, filter),
              copied)
        << "copied, not encoded again";
    if (copied && c.type == "m4a" && c.stream->name.ends_with(".m4a")) {
      EXPECT_EQ(Duration(c.savePath), Duration(c.stream->path)) << "the lead-in is skipped alike";
    }
    const test::SongTagInfo tag = *test::ReadSongTag(c.savePath, rig.dir.Path("cover.jpg"));
    const bool mp4 = c.type == "m4a";
    EXPECT_EQ(tag.texts.at(mp4 ? "\xC2\xA9nam" : "TIT2"), "Title");
    EXPECT_EQ(tag.texts.at(mp4 ? "\xC2\xA9"
                                 "cmt"
                               : "WOAS"),
              kWatchPage);
  }
}

// A download cut short is refused in each container, and so is a container not on the list.
TEST(StreamContainersTest, CutAndUnlistedFilesAreRefused) {
  test::ConversionRig rig(128);
  const std::string cut = rig.dir.Path("cut/");
  std::filesystem::create_directories(cut);
  std::vector<std::string> inputs;
  for (const SiteStreams::Stream& stream : Streams().streams) {
    const std::string whole = test::ReadFile(stream.path);
    // Halfway, and a few bytes short: inside the last frame, page, box or element.
    for (const size_t size : {whole.size() / 2, whole.size() - 3}) {
      inputs.push_back(cut + std::to_string(size) + "-" + stream.name);
      test::WriteFile(inputs.back(), whole.substr(0, size));
    }
  }
  for (const std::string& input : inputs) {
    ASSERT_TRUE(rig.Start(input, input + ".mp3", "mp3", 0, {"Title", "", "", ""})) << input;
  }
  ASSERT_TRUE(rig.WaitForReports(inputs.size()));
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_FALSE(rig.queue.reports[i].status) << inputs[i];
    EXPECT_NE(rig.queue.reports[i].status.error.find("is truncated or damaged"), std::string::npos)
        << rig.queue.reports[i].status.error;
  }
  EXPECT_EQ(test::FolderEntries(cut).size(), inputs.size()) << "no file was made";

  for (const std::string format : {"wav", "avi"}) {
    const std::string input = rig.dir.Path("song." + format);
    ASSERT_EQ(test::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-f", format}, input), "");
    const Status refused = rig.Start(input, input + ".mp3", "mp3", 0, {"Title", "", "", ""});
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("none of the formats read (FLV, MP4/M4A, WebM/Matroska"),
              std::string::npos)
        << refused.error;
  }
}

}  // namespace
}  // namespace tunevale
