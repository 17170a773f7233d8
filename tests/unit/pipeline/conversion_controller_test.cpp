#include "pipeline/conversion_controller.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "support/conversion_rig.h"
#include "support/media_tools.h"
#include "unit/pipeline/flv_inputs.h"

namespace tunevale {
namespace {

using test::ConversionRig;
using test::FolderEntries;
using test::Inputs;

TEST(ConversionControllerTest, OutputOptionsFollowTheTypeTheLengthAndTheConfiguredBitRate) {
  ConversionRig rig(128);
  const TOutputOptions mp3 = rig.controller.BuildOutputOptions("/m/Song.mp3", "mp3", 215);
  EXPECT_EQ(mp3.fileName, "/m/Song.mp3");
  EXPECT_EQ(mp3.audioCodec, "libmp3lame");
  EXPECT_EQ(mp3.audioChannels, 2);
  EXPECT_EQ(mp3.audioSampleRate, 44100);
  EXPECT_EQ(mp3.audioBitrate, 128000);
  EXPECT_EQ(mp3.durationLimitMs, 215000);
  const TOutputOptions aac = rig.controller.BuildOutputOptions("/m/Song.aac", "aac", 0);
  EXPECT_EQ(aac.audioCodec, "aac");
  EXPECT_EQ(aac.durationLimitMs, 0);
  // The type is compared with its letter case; another leaves the encoder to the format.
  EXPECT_EQ(rig.controller.BuildOutputOptions("/m/Song.mp3", "MP3", 10).audioCodec, "");
  EXPECT_EQ(ConversionRig().controller.BuildOutputOptions("/m/a.mp3", "mp3", 1).audioBitrate,
            64000);
}

// Both formats from both kinds of FLV audio, with and without a length limit: what ffprobe and
// mutagen find in the file.
TEST(ConversionControllerTest, ConvertsToTaggedStereoFilesAt44100HzAndTheBitRate) {
  const struct {
    std::string type;
    std::string input;
    int lengthSeconds;
    int bitrateKbps;
    std::string codec;
    SongTags tags;
  } cases[] = {
      {"mp3", Inputs().mp3Mono, 2, 128, "mp3", {"Love Heart 夜", "山田 花子", "東京の夜"}},
      {"mp3", Inputs().aacStereo, 0, 64, "mp3", {"Wild Sky 🎵", "Beyoncé Lavalle", ""}},
      {"aac", Inputs().aacStereo, 2, 96, "aac", {"Happy Waves Ωραία", "Αθηνά Σπύρου", "1+1=3"}},
      {"aac", Inputs().mp3Mono, 0, 160, "aac", {"Rainy Train – Ça va", "", "Café Noir"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + " from " + c.input + ", " + std::to_string(c.lengthSeconds) + " s");
    ConversionRig rig(c.bitrateKbps);
    const std::string savePath = rig.dir.Path("music/Song." + c.type);
    std::filesystem::create_directories(rig.dir.Path("music"));
    ASSERT_TRUE(rig.Start(c.input, savePath, c.type, c.lengthSeconds, c.tags));
    ASSERT_TRUE(rig.WaitForReports(1));
    ASSERT_TRUE(rig.queue.reports[0].status) << rig.queue.reports[0].status.error;
    EXPECT_EQ(rig.queue.reports[0].savePath, savePath);
    EXPECT_EQ(FolderEntries(rig.dir.Path("music")), std::vector<std::string>{"Song." + c.type});

    const auto audio = test::ProbeAudio(savePath);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, c.codec);
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_NEAR(audio->bitRate, c.bitrateKbps * 1000, c.bitrateKbps * 1000 * 0.15);
    if (c.lengthSeconds > 0) {
      EXPECT_LE(audio->seconds, c.lengthSeconds);
      EXPECT_GT(audio->seconds, c.lengthSeconds - 0.1);
    } else {
      EXPECT_NEAR(audio->seconds, 3.0, 0.1);  // the whole input
    }

    const auto tag = test::ReadId3(savePath);
    ASSERT_TRUE(tag) << "no ID3v2 tag at the start of " << savePath;
    EXPECT_EQ(tag->version, "2.4");
    const std::pair<const char*, std::string> frames[] = {
        {"TIT2", c.tags.title}, {"TPE1", c.tags.artist}, {"TALB", c.tags.album}};
    for (const auto& [id, text] : frames) {
      if (text.empty()) {
        EXPECT_FALSE(tag->frames.count(id)) << id;
      } else {
        ASSERT_TRUE(tag->frames.count(id)) << id;
        EXPECT_EQ(tag->frames.at(id).text, text) << id;
      }
    }
    EXPECT_EQ(rig.converter.TaskCount(), 0);  // done with once tagged
    EXPECT_EQ(rig.queue.schedules, 1);

    // The task heard its conversion come on, never going back, up to the whole input.
    ASSERT_FALSE(rig.queue.progress.empty());
    int last = 0;
    for (const auto& [task, percent] : rig.queue.progress) {
      EXPECT_EQ(task, rig.lastId);
      EXPECT_GT(percent, last);
      EXPECT_LE(percent, 100);
      last = percent;
    }
    if (c.lengthSeconds == 0) {
      EXPECT_GE(last, 90);
    }
  }
}

// Each bad conversion fails on its own with a reason, leaves nothing at its save path or
// beside it, and the conversions after it go on.
TEST(ConversionControllerTest, AFailedConversionIsReportedAndTheNextOneGoesOn) {
  ConversionRig rig;
  const std::string music = rig.dir.Path("music/");
  std::filesystem::create_directories(music + "Taken.mp3");  // a folder where the file should go
  const SongTags tags{"Title", "Artist", "Album"};

  const Status unlisted = rig.Start(Inputs().unlisted, music + "Unlisted.mp3", "mp3", 0, tags);
  EXPECT_FALSE(unlisted);
  EXPECT_NE(unlisted.error.find("none of the formats read"), std::string::npos) << unlisted.error;
  // A save folder that cannot be made, under a file.
  test::WriteFile(rig.dir.Path("plain"), "");
  const Status noFolder =
      rig.Start(Inputs().mp3Mono, rig.dir.Path("plain/Song.mp3"), "mp3", 0, tags);
  EXPECT_FALSE(noFolder);
  EXPECT_NE(noFolder.error.find("cannot create the folder"), std::string::npos) << noFolder.error;
  const struct {
    std::string input;
    std::string savePath;
    std::string reason;
  } failures[] = {
      {Inputs().noAudio, music + "NoAudio.mp3", "has no audio"},
      {Inputs().truncated, music + "Truncated.mp3", "truncated"},
      {Inputs().mp3Mono, music + "Taken.mp3", "Cannot replace"},
  };
  for (const auto& failure : failures) {
    ASSERT_TRUE(rig.Start(failure.input, failure.savePath, "mp3", 0, tags));
  }
  ASSERT_TRUE(rig.Start(Inputs().mp3Mono, music + "Good.mp3", "mp3", 0, tags));
  ASSERT_TRUE(rig.WaitForReports(std::size(failures) + 1));

  for (size_t i = 0; i < std::size(failures); ++i) {
    const ConversionReport& report = rig.queue.reports[i];
    EXPECT_EQ(report.savePath, failures[i].savePath);
    EXPECT_FALSE(report.status);
    EXPECT_NE(report.status.error.find(failures[i].reason), std::string::npos)
        << report.status.error;
  }
  EXPECT_TRUE(rig.queue.reports.back().status) << rig.queue.reports.back().status.error;
  EXPECT_EQ(rig.queue.reports.back().savePath, music + "Good.mp3");
  EXPECT_EQ(test::ReadId3(music + "Good.mp3")->frames.at("TIT2").text, "Title");
  EXPECT_EQ(FolderEntries(music), (std::vector<std::string>{"Good.mp3", "Taken.mp3"}));
  EXPECT_TRUE(FolderEntries(music + "Taken.mp3").empty());
  // Every end lets the queue go on, a failed one too.
  EXPECT_EQ(rig.queue.schedules, 4);
}

// A full disk, as the limit on the size of files this process writes makes it.
TEST(ConversionControllerTest, AWriteThatFailsPartWayLeavesNoFile) {
  ConversionRig rig;
  const std::string input = test::LongInput();  // made by ffmpeg before the limit
  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string savePath = rig.dir.Path("music/Long.mp3");
  std::filesystem::create_directories(rig.dir.Path("music"));
  const bool started = rig.Start(input, savePath, "mp3", 0, {"Long", "", ""}).ok;
  const bool ended = started && rig.WaitForReports(1);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(rig.queue.reports[0].status);
  EXPECT_NE(rig.queue.reports[0].status.error.find("Cannot write"), std::string::npos)
      << rig.queue.reports[0].status.error;
  EXPECT_TRUE(FolderEntries(rig.dir.Path("music")).empty());
}

// A failed conversion leaves the converter: its task has failed, and the next conversion runs
// on its own.
TEST(ConversionControllerTest, AFailedConversionIsNotRunAgainByTheNextStart) {
  ConversionRig rig;
  const std::string folder = rig.dir.Path("later/");
  ASSERT_TRUE(rig.Start(Inputs().noAudio, folder + "First.mp3", "mp3", 0, {"First", "", ""}));
  ASSERT_TRUE(rig.WaitForReports(1));
  EXPECT_FALSE(rig.queue.reports[0].status);
  EXPECT_EQ(rig.queue.reports[0].taskId, 1u);
  EXPECT_EQ(rig.converter.TaskCount(), 0);

  ASSERT_TRUE(rig.Start(Inputs().aacStereo, folder + "Second.mp3", "mp3", 0, {"Second", "", ""}));
  ASSERT_TRUE(rig.WaitForReports(2));
  rig.loop.ProcessPending();
  ASSERT_EQ(rig.queue.reports.size(), 2u);
  EXPECT_EQ(rig.queue.reports[1].taskId, 2u);
  EXPECT_TRUE(rig.queue.reports[1].status) << rig.queue.reports[1].status.error;
  EXPECT_FALSE(std::filesystem::exists(folder + "First.mp3"));
  EXPECT_EQ(test::ReadId3(folder + "Second.mp3")->frames.at("TIT2").text, "Second");
}

// The save folder may have gone since the task began: the conversion makes it again. A
// conversion cancelled while it runs (its task removed) ends unreported and leaves no file,
// and the one that waited for it goes on.
TEST(ConversionControllerTest, AGoneFolderIsMadeAgainAndACancelledConversionLeavesNothing) {
  ConversionRig rig;
  const std::string gone = rig.dir.Path("gone/deeper/");
  ASSERT_TRUE(rig.Start(test::LongInput(), gone + "Long.mp3", "mp3", 0, {"Long", "", ""}));
  ASSERT_TRUE(rig.Start(Inputs().mp3Mono, gone + "Next.mp3", "mp3", 0, {"Next", "", ""}));
  // One conversion at a time: the second waits.
  EXPECT_EQ(rig.queue.started, std::vector<uint64_t>{1});
  EXPECT_TRUE(rig.controller.CancelConversion(1));
  EXPECT_FALSE(rig.controller.CancelConversion(1));
  ASSERT_TRUE(rig.WaitForReports(1));
  rig.loop.ProcessPending();
  EXPECT_EQ(rig.queue.started, (std::vector<uint64_t>{1, 2}));
  ASSERT_EQ(rig.queue.reports.size(), 1u);
  EXPECT_EQ(rig.queue.reports[0].taskId, 2u);
  EXPECT_TRUE(rig.queue.reports[0].status) << rig.queue.reports[0].status.error;
  EXPECT_EQ(FolderEntries(gone), std::vector<std::string>{"Next.mp3"});
  EXPECT_EQ(rig.converter.TaskCount(), 0);
}

// Each conversion tags the task it was started for, even when two tasks write one path; a
// task that left the queue gets its file untagged.
TEST(ConversionControllerTest, EachConversionTagsItsOwnTask) {
  ConversionRig rig;
  const std::string shared = rig.dir.Path("Shared.mp3");
  rig.queue.items.push_back({100, {"Someone else's", "Someone", ""}});
  ASSERT_TRUE(rig.Start(Inputs().mp3Mono, shared, "mp3", 0, {"Mine", "", "Album"}));
  ASSERT_TRUE(
      rig.controller.StartConversion(77, Inputs().mp3Mono, rig.dir.Path("Removed.mp3"), "mp3", 0));
  ASSERT_TRUE(rig.WaitForReports(2));

  const auto tag = test::ReadId3(shared);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->frames.at("TIT2").text, "Mine");
  EXPECT_FALSE(tag->frames.count("TPE1"));
  EXPECT_EQ(tag->frames.at("TALB").text, "Album");
  EXPECT_EQ(rig.queue.reports[0].taskId, rig.lastId);
  EXPECT_EQ(rig.queue.reports[1].taskId, 77u);
  EXPECT_TRUE(rig.queue.reports[1].status);
  EXPECT_FALSE(test::ReadId3(rig.dir.Path("Removed.mp3"))->frames.count("TIT2"));
  EXPECT_EQ(rig.converter.TaskCount(), 0);
}

// Several conversions at once give byte for byte the files that one at a time gives, each with
// its own task's tags; one at a time reports them in the order they were started.
TEST(ConversionControllerTest, ParallelConversionsMakeTheSameFilesAsSerialOnes) {
  const struct {
    std::string input;
    std::string type;
    int lengthSeconds;
    SongTags tags;
  } songs[] = {
      {Inputs().mp3Mono, "mp3", 0, {"夜の歌", "山田 花子", "東京"}},
      {Inputs().aacStereo, "aac", 2, {"Ωραία", "Αθηνά", ""}},
      {Inputs().aacStereo, "mp3", 0, {"Café", "", "Noir"}},
      {Inputs().mp3Mono, "aac", 0, {"Love 🎵", "Zoë", "1+1=3"}},
      {Inputs().noAudio, "mp3", 0, {"Silent", "", ""}},
      {Inputs().mp3Mono, "mp3", 1, {"Short", "Someone", "Album"}},
  };
  std::vector<std::string> serialFiles;
  for (const int atOnce : {1, 3}) {
    SCOPED_TRACE(std::to_string(atOnce) + " at once");
    ConversionRig rig;
    rig.converter.SetMaxConversions(atOnce);
    std::vector<std::string> savePaths;
    for (size_t i = 0; i < std::size(songs); ++i) {
      savePaths.push_back(rig.dir.Path("Song " + std::to_string(i) + "." + songs[i].type));
      ASSERT_TRUE(rig.Start(songs[i].input, savePaths[i], songs[i].type, songs[i].lengthSeconds,
                            songs[i].tags));
    }
    ASSERT_TRUE(rig.WaitForReports(std::size(songs)));
    std::vector<std::string> files(std::size(songs));
    for (const ConversionReport& report : rig.queue.reports) {
      const size_t i = report.taskId - 1;
      ASSERT_LT(i, std::size(songs));
      EXPECT_EQ(report.savePath, savePaths[i]);
      EXPECT_EQ(static_cast<bool>(report.status), songs[i].input != Inputs().noAudio)
          << report.status.error;
      if (!report.status) continue;
      files[i] = test::ReadFile(savePaths[i]);
      const auto tag = test::ReadId3(savePaths[i]);
      ASSERT_TRUE(tag);
      EXPECT_EQ(tag->frames.at("TIT2").text, songs[i].tags.title);
      EXPECT_EQ(tag->frames.count("TPE1") ? tag->frames.at("TPE1").text : "", songs[i].tags.artist);
      EXPECT_EQ(tag->frames.count("TALB") ? tag->frames.at("TALB").text : "", songs[i].tags.album);
    }
    if (atOnce == 1) {
      for (size_t i = 0; i < std::size(songs); ++i) {
        EXPECT_EQ(rig.queue.reports[i].taskId, i + 1);
      }
      serialFiles = files;
    } else {
      for (size_t i = 0; i < std::size(songs); ++i) {
        EXPECT_TRUE(files[i] == serialFiles[i]) << savePaths[i] << " differs";
      }
    }
    EXPECT_EQ(rig.queue.schedules, static_cast<int>(std::size(songs)));
    EXPECT_EQ(rig.converter.TaskCount(), 0);
  }
}

// The end of a run is not a task.
TEST(ConversionControllerTest, TheEndOfARunReportsNothing) {
  ConversionRig rig;
  rig.controller.CCAVCTerminate(-1, true);
  EXPECT_TRUE(rig.queue.reports.empty());
  EXPECT_EQ(rig.queue.schedules, 0);
}

}  // namespace
}  // namespace tunevale
