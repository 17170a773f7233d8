/*
 * Tests how a song record becomes a queued download: the service address built from the site's
 * template, the parameters kept with the task, the save and temporary paths, the refusal of a song
 * already waiting, and what a confirmed, cancelled or browsed dialog stores. BeginDownload drives
 * the recording dialog view, folder picker and message boxes of test::AddTaskTest, then hands the
 * edited record to AddDownloadTask on the download manager md_. The last fixture runs a queued
 * song against a local site process until its stream file is downloaded and handed over for
 * conversion.
 */
#include "forms/begin_download.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/site_constants.h"
#include "catalogue.h"
#include "config/ini_file.h"
#include "config/key_access.h"
#include "download/task_params.h"
#include "encoding.h"
#include "forms/prepare_download.h"
#include "i18n/query_params.h"
#include "pipeline/add_download_task.h"
#include "pipeline/download_events.h"
#include "support/printers.h"
#include "support/site_process.h"
#include "unit/pipeline/add_task_rig.h"
#include "util/paths.h"
#include "util/url.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::ReadFile;

// The site's own form encoding, with the hexadecimal digits in lower case.
std::string LowerCaseEscapes(std::string encoded) {
  // Each '%' has its next two characters lowered, stopping at the string's end, so %C3%A9 becomes
  // %c3%a9.
  for (size_t at = encoded.find('%'); at != std::string::npos; at = encoded.find('%', at + 1)) {
    for (size_t i = at + 1; i < at + 3 && i < encoded.size(); ++i) {
      encoded[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(encoded[i])));
    }
  }
  return encoded;
}

// The fields set here show up in the saved task parameters, for example Long=215, Page=2 and
// PId=7.
TUrlInfo Song(const std::string& id = "aZ0-_9xY", const std::string& title = "Rock & Roll") {
  TUrlInfo song;
  song.Action = kActionDownload;
  song.Id = id;
  song.SC_Key = "a b";
  song.Title = title;
  song.Long = 215;
  song.Page = 2;
  song.PId = 7;
  return song;
}

TEST(DownloadServiceAddress, PlaceholdersTakeEncodedValuesInLowerCase) {
  const std::string service =
      "http://s/client/download.php?SC_KEY=%SC_KEY%&ID=%YT_ID%&TITLE=%YT_TITLE%&LONG=%YT_LONG%";
  struct Case {
    std::string urlTemplate;
    TUrlInfo song;
    std::string expected;
  };
  // This title checks which characters stay as they are (!$'()*-.@_) and that '/' and UTF-8 bytes
  // become lower-case escapes.
  TUrlInfo odd = Song("a&b#c d", "Caf\u00e9/\u00fc !$'()*-.@_");
  odd.SC_Key = "%YT_ID%";  // a replaced value is not searched again
  odd.Long = 0;
  const Case cases[] = {
      {service, Song(),
       "http://s/client/download.php?SC_KEY=a+b&ID=aZ0-_9xY&TITLE=Rock+%26+Roll&LONG=215&P=1"},
      {service, odd,
       "http://s/client/download.php?SC_KEY=%25YT_ID%25&ID=a%26b%23c+d"
       "&TITLE=Caf%c3%a9%2f%c3%bc+!$'()*-.@_&LONG=0&P=1"},
      {"http://s/%YT_ID%/%YT_ID%?l=%yt_long%", Song(),
       "http://s/aZ0-_9xY/aZ0-_9xY?l=%yt_long%&P=1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadServiceUrl(c.song, c.urlTemplate, "&P=1"), c.expected) << c.urlTemplate;
  }
}

class BeginDownloadTest : public test::AddTaskTest {
 protected:
  BeginDownloadTest() {
    // Only the ID and TITLE placeholders appear, so the queued address carries no SC_KEY or LONG.
    settings_.SetSiteConstants(IniFile::Parse(
        "[const]\nURL.DownloadURL=http://127.0.0.1:1/d?ID=%YT_ID%&TITLE=%YT_TITLE%\n"));
    // Tasks wait unless a test lets them run.
    md_.SetMaxTasks(0);
    // By default the dialog accepts, with the music folder under the test directory.
    view_.edit = [this](PrepareDownloadChoice& choice) { choice.folder = dir_.Path("music"); };
  }

  BeginDownloadResult Begin(const TUrlInfo& song) {
    // &LANG=English is appended to every task address built through Begin.
    return BeginDownload(song, view_, folderPicker_, settings_, boxes_, md_, "&LANG=English");
  }

  // This is the temporary folder used when no TemporaryDir setting is written.
  std::string TempDir() { return settings_.SettingsDir() + "Downloading/"; }
};

// How often Setting.dat is put in place (each write replaces it by a rename), as the kernel
// tells it.
class SettingsReplacements {
 public:
  explicit SettingsReplacements(const std::string& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // IN_MOVED_TO fires when a file is renamed into the folder, which is how each write of the
    // settings file lands.
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO), 0);
  }
  ~SettingsReplacements() { ::close(fd_); }
  // Since the last call.
  int Count() {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    // Reads until the queue is empty; the non-blocking read then fails, which ends the loop.
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && std::string_view(event->name) == "Setting.dat") ++count;
        // Events vary in size, a fixed header followed by len bytes of name, so the next event
        // starts after both.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

// One accepted dialog, one rewrite of the settings file, however many values it stores (the
// folder, the format, the histories of folders, artists and albums, the tag section shown).
TEST_F(BeginDownloadTest, OneAcceptedDialogWritesTheSettingsFileOnce) {
  SettingsReplacements replacements(settings_.SettingsDir());
  view_.toggleTagSection = true;
  view_.edit = [this](PrepareDownloadChoice& choice) {
    choice.folder = dir_.Path("music");
    choice.artist = "Blue Lake";
    choice.album = "Night";
    choice.recentFolders = {dir_.Path("a"), dir_.Path("b")};
  };
  ASSERT_EQ(Begin(Song()).outcome, BeginDownloadOutcome::kQueued);
  EXPECT_EQ(replacements.Count(), 1);
  const std::string stored = ReadFile(settings_.SettingsDir() + "Setting.dat");
  for (const std::string& value :
       std::vector<std::string>{"Blue Lake", "Night", dir_.Path("music"), dir_.Path("b")}) {
    // Values are stored as name=value lines ending in CRLF, so each one is looked for between '='
    // and the line end.
    EXPECT_NE(stored.find("=" + value + "\r\n"), std::string::npos) << value;
  }
  // A cancelled one stores only the tag section's state, once.
  view_.cancel = true;
  static_cast<void>(Begin(Song("other")));
  EXPECT_EQ(replacements.Count(), 1);
}

TEST_F(BeginDownloadTest, AcceptedTaskKeepsTheSongsParametersInOrder) {
  TUrlInfo song = Song();
  song.SavePath = "/music/Rock & Roll.mp3";
  song.ConvertType = "mp3";
  song.TempPath = dir_.Path("tmp/Rock & Roll.mp3.mtd");
  // Both CR and LF become spaces, hence the two spaces in Artist=Blue  Lake.
  song.Artist = "Blue\r\nLake";  // one line, whatever a page sent
  const AddedTask added = AddDownloadTask(song, settings_, md_, "&LANG=English");
  ASSERT_TRUE(added.queued);
  EXPECT_EQ(added.index, 0);
  ASSERT_EQ(Count(), 1);
  // The URL holds the template's placeholders filled in, with the extra parameters last.
  EXPECT_EQ(Item(0).URL, "http://127.0.0.1:1/d?ID=aZ0-_9xY&TITLE=Rock+%26+Roll&LANG=English");
  EXPECT_EQ(Item(0).FileName, song.TempPath);
  EXPECT_EQ(Item(0).Redirect, (TRedirOptions{true, 2, ""}));
  // Empty fields (Popularity, Album) are left out.
  EXPECT_EQ(Item(0).Comment.Lines(),
            (std::vector<std::string>{
                "Action=2", "Id=aZ0-_9xY", "SC_Key=a b", "Title=Rock & Roll", "Long=215",
                "SavePath=/music/Rock & Roll.mp3", "Page=2", "ConvertType=mp3", "PId=7",
                "TempPath=" + dir_.Path("tmp/Rock & Roll.mp3.mtd"), "Artist=Blue  Lake"}));

  // Refused while the song's first task waits, whatever search found it; the queue is scheduled
  // all the same.
  md_.SetMaxTasks(1);
  song.TempPath = dir_.Path("tmp/other.mtd");
  song.SC_Key = "another search";
  // It is the same song id, and the different SC_Key does not make it a different song.
  const AddedTask refused = AddDownloadTask(song, settings_, md_, "&LANG=English");
  EXPECT_FALSE(refused.queued);
  // The index names the task that blocked it.
  EXPECT_EQ(refused.index, 0);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Item(0).State(), KBeforeConnecting);
}

TEST_F(BeginDownloadTest, ConfirmedSongIsQueuedWithItsPathsAndTheDialogsSettingsKept) {
  view_.edit = [this](PrepareDownloadChoice& choice) {
    choice.folder = dir_.Path("music/new");
    choice.artist = "Blue Lake";
    choice.album = "Night";
    choice.title = "Rock and Roll";
    choice.format = "aac";
    // The file name built from the tags is artist-title.format, here Blue Lake-Rock and Roll.aac.
    choice.fileName = FileNameFromTags(choice.artist, choice.title, choice.format);
  };
  const BeginDownloadResult result = Begin(Song());
  ASSERT_EQ(result.outcome, BeginDownloadOutcome::kQueued);
  ASSERT_EQ(view_.songs.size(), 1u);
  // The dialog got the record unchanged; its edits come back only in result.record.
  EXPECT_EQ(view_.songs[0], Song());
  // The default offered is the title with the mp3 extension.
  EXPECT_EQ(view_.defaults[0].fileName, "Rock & Roll.mp3");
  EXPECT_EQ(view_.checks, std::vector{PrepareDownloadCheck::kAccepted});

  TUrlInfo expected = Song();
  expected.Title = "Rock and Roll";
  expected.Artist = "Blue Lake";
  expected.Album = "Night";
  expected.ConvertType = "aac";
  expected.SavePath = dir_.Path("music/new/Blue Lake-Rock and Roll.aac");
  // The temporary file is the save name plus .mtd, placed in the temporary folder.
  expected.TempPath = TempDir() + "Blue Lake-Rock and Roll.aac.mtd";
  EXPECT_EQ(result.record, expected);
  EXPECT_TRUE(result.showDownloadList);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Item(0).FileName, expected.TempPath);
  EXPECT_EQ(Read(Item(0).Comment, taskparam::Artist), "Blue Lake");
  // The task is KReady and not started, because the fixture allows no running tasks.
  EXPECT_EQ(Item(0).State(), KReady);
  // The temporary folder carries the mark that lets emptying it remove it again.
  EXPECT_TRUE(std::filesystem::exists(TempDir() + ".tunevale-temporary-folder"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("music/new")));

  // What the dialog stored comes back as the next dialog's defaults.
  const PrepareDownloadDefaults next = LoadDialogSettings(settings_, Song());
  EXPECT_EQ(next.folder, dir_.Path("music/new"));
  EXPECT_EQ(next.format, "aac");
  EXPECT_EQ(next.artists, std::vector<std::string>{"Blue Lake"});
  EXPECT_EQ(next.albums, std::vector<std::string>{"Night"});

  ASSERT_TRUE(Write(settings_, key::DownloadListShowListWhenAddTask, false));
  // With this setting off, the download list is not asked to show.
  EXPECT_FALSE(Begin(Song("other")).showDownloadList);
}

TEST_F(BeginDownloadTest, TemporaryFileLiesInTheTemporaryFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> temporaryDir;  // not written when absent
    std::vector<std::string> files;
    std::string expected;  // empty: not queued
  };
  // With no setting the default folder is used; a file already there gets the prefix (1); a folder
  // without a trailing slash still gets the separator; a relative folder is refused.
  const Case cases[] = {
      {"setting absent", std::nullopt, {}, TempDir() + "Song.mp3.mtd"},
      {"setting absent, file there",
       std::nullopt,
       {TempDir() + "Song.mp3.mtd"},
       TempDir() + "(1)Song.mp3.mtd"},
      {"no trailing slash", dir_.Path("tmp"), {}, dir_.Path("tmp/Song.mp3.mtd")},
      {"relative folder", "tmp", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case begins the same song id, so a task left from the last case would refuse it.
    md_.DownloadList().Clear();
    if (c.temporaryDir) {
      ASSERT_TRUE(Write(settings_, key::TemporaryDir, *c.temporaryDir));
    }
    for (const std::string& file : c.files) test::WriteFile(file, "earlier download");
    const BeginDownloadResult result = Begin(Song("id", "Song"));
    // The save path is worked out even when no temporary folder is found.
    EXPECT_EQ(result.record.SavePath, dir_.Path("music/Song.mp3"));
    if (c.expected.empty()) {
      EXPECT_EQ(result.outcome, BeginDownloadOutcome::kNoTempFolder);
      EXPECT_EQ(Count(), 0);
      continue;
    }
    EXPECT_EQ(result.outcome, BeginDownloadOutcome::kQueued);
    EXPECT_EQ(result.record.TempPath, c.expected);
    // The temporary folder is created if it was missing.
    EXPECT_TRUE(std::filesystem::is_directory(ExtractFilePath(c.expected)));
  }
}

TEST_F(BeginDownloadTest, TheSameSongAgainIsRefusedWhileTheFirstWaits) {
  ASSERT_EQ(Begin(Song()).outcome, BeginDownloadOutcome::kQueued);
  TUrlInfo fromAnotherSearch = Song();
  fromAnotherSearch.SC_Key = "c d";
  const BeginDownloadResult again = Begin(fromAnotherSearch);
  EXPECT_EQ(again.outcome, BeginDownloadOutcome::kRefused);
  // refusedBy is the index of the waiting task, 0 here.
  EXPECT_EQ(again.refusedBy, 0);
  EXPECT_EQ(again.record.SavePath, dir_.Path("music/(0)Rock & Roll.mp3"));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Item(0).State(), KReady);
}

// Its file and download gone, the song gets its names again, and its place in the list.
TEST_F(BeginDownloadTest, AnEndedSongQueuedAgainTakesItsTasksPlaceAndItsNamesWhereFree) {
  struct Case {
    const char* what;
    EDownloadState ended;
    bool fileThere;
    std::string saveName;
  };
  // An ended task no longer blocks; its names come back only if no file holds the save name,
  // otherwise (1) is put in front.
  const Case cases[] = {
      {"finished, its file deleted", KFinished, false, "Rock & Roll.mp3"},
      {"failed", KFailed, false, "Rock & Roll.mp3"},
      {"finished, its file there", KFinished, true, "(1)Rock & Roll.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    md_.DownloadList().Clear();
    // Removes the save file a previous case wrote, so each case starts with free names.
    std::filesystem::remove_all(dir_.Path("music"));
    const BeginDownloadResult first = Begin(Song());
    ASSERT_EQ(first.outcome, BeginDownloadOutcome::kQueued);
    ASSERT_EQ(Begin(Song("other", "Other")).outcome, BeginDownloadOutcome::kQueued);
    // The first task is ended by hand, while the second stays waiting at index 1.
    Item(0).SetState(c.ended);
    if (c.fileThere) test::WriteFile(first.record.SavePath, "the song");

    TUrlInfo fromAnotherSearch = Song();
    fromAnotherSearch.SC_Key = "c d";
    const BeginDownloadResult again = Begin(fromAnotherSearch);
    ASSERT_EQ(again.outcome, BeginDownloadOutcome::kQueued);
    EXPECT_EQ(again.record.SavePath, dir_.Path("music/" + c.saveName));
    EXPECT_EQ(again.record.TempPath, TempDir() + c.saveName + ".mtd");
    ASSERT_EQ(Count(), 2);
    // The new task sits at index 0, where the ended one was.
    EXPECT_EQ(Item(0).Id(), again.taskId);
    EXPECT_EQ(Item(0).State(), KReady);
    EXPECT_EQ(Read(Item(0).Comment, taskparam::SavePath), again.record.SavePath);
    EXPECT_EQ(Read(Item(1).Comment, taskparam::Title), "Other");
  }
}

TEST_F(BeginDownloadTest, CancelQueuesNothingAndKeepsOnlyTheTagSectionState) {
  view_.cancel = true;
  view_.toggleTagSection = true;
  const BeginDownloadResult result = Begin(Song());
  EXPECT_EQ(result.outcome, BeginDownloadOutcome::kCancelled);
  EXPECT_EQ(result.record, Song());
  EXPECT_FALSE(result.showDownloadList);
  EXPECT_EQ(Count(), 0);
  // Nothing of the dialog's choice is stored: no save folder, no artist history, and no temporary
  // folder is made.
  EXPECT_EQ(Read(settings_, key::MusicSaveTo), "");
  EXPECT_EQ(Read(settings_, key::Artists.count), 0);
  // Only the toggled tag section is stored, as open.
  EXPECT_TRUE(Read(settings_, key::ShowMp3TagEdit));
  EXPECT_FALSE(std::filesystem::exists(TempDir()));
}

TEST_F(BeginDownloadTest, BrowsedFolderBecomesTheTargetAndTheNewestRecentFolder) {
  view_.browse = true;
  folderPicker_.answer = dir_.Path("picked");
  const BeginDownloadResult result = Begin(Song());
  ASSERT_EQ(result.outcome, BeginDownloadOutcome::kQueued);
  ASSERT_EQ(folderPicker_.opened.size(), 1u);
  // The picker opens on the current folder with the caption Save to.
  EXPECT_EQ(folderPicker_.opened[0].first, dir_.Path("music"));
  EXPECT_EQ(folderPicker_.opened[0].second, "Save to");
  EXPECT_EQ(result.record.SavePath, dir_.Path("picked/Rock & Roll.mp3"));
  EXPECT_EQ(LoadDialogSettings(settings_, Song()).recentFolders,
            std::vector<std::string>{dir_.Path("picked")});

  // A cancelled picker leaves the folder as it was.
  folderPicker_.answer.clear();
  // The dialog's own folder, music, is kept.
  EXPECT_EQ(Begin(Song("other", "Other")).record.SavePath, dir_.Path("music/Other.mp3"));
}

TEST_F(BeginDownloadTest, AFolderThatCannotBeMadeKeepsTheDialogOpen) {
  test::WriteFile(dir_.Path("file"), "not a folder");
  // The parent is a regular file, so the folder cannot be created.
  view_.edit = [this](PrepareDownloadChoice& choice) { choice.folder = dir_.Path("file/music"); };
  EXPECT_EQ(Begin(Song()).outcome, BeginDownloadOutcome::kCancelled);
  // The dialog is told to focus the folder field, and one message box names the problem.
  EXPECT_EQ(view_.checks, std::vector{PrepareDownloadCheck::kFocusFolder});
  ASSERT_EQ(boxView_.boxes.size(), 1u);
  EXPECT_EQ(boxView_.boxes[0].text, "The folder cannot be created.");
  EXPECT_EQ(Count(), 0);
}

// The whole way through a real stand-in site.
class BeginDownloadSiteTest : public test::AddTaskTest {
 protected:
  // The site and the catalogue get the same song count, so the songs picked from the catalogue are
  // looked up on the site.
  static constexpr int kSongs = 20;

  test::SiteProcess site_{{"--songs", std::to_string(kSongs)}};
  site::Catalogue catalogue_{kSongs};
  std::vector<ConversionJob> jobs_;
  // Conversion jobs are recorded rather than run, so the test can check what would be converted.
  DownloadEvents events_{md_, [this](const ConversionJob& job) { jobs_.push_back(job); }};
};

TEST_F(BeginDownloadSiteTest, QueuedSongRunsFromTheRedirectServiceToItsStreamFile) {
  // Reads the site constants, among them the download service template, from the running site.
  ASSERT_TRUE(LoadSiteConstants(settings_, site_.Base()));
  // A title beyond ASCII: its escapes show the case of their hexadecimal digits.
  const auto& songs = catalogue_.Songs();
  const auto beyondAscii = std::find_if(songs.begin(), songs.end(), [](const site::Song& s) {
    // A byte with the top bit set belongs to a multi-byte UTF-8 character, whose escapes contain
    // hexadecimal letters.
    return std::any_of(s.title.begin(), s.title.end(), [](char c) { return c & 0x80; });
  });
  ASSERT_NE(beyondAscii, songs.end());
  const site::Song& picked = *beyondAscii;
  const TUrlInfo song = Song(picked.id, picked.title);
  view_.edit = [this](PrepareDownloadChoice& choice) { choice.folder = dir_.Path("music"); };
  const std::string params = BuildQueryParams(settings_, SystemIdentity{"6_1_test", 1033, "x"});

  const BeginDownloadResult first =
      BeginDownload(song, view_, folderPicker_, settings_, boxes_, md_, params);
  ASSERT_EQ(first.outcome, BeginDownloadOutcome::kQueued);
  EXPECT_EQ(md_.DownloadList().Key(0),
            site_.Base() + "/client/download.php?SC_KEY=a+b&ID=" + picked.id +
                "&TITLE=" + LowerCaseEscapes(FormUrlEncode(picked.title, HexDigits::kUpper)) +
                "&LONG=215" + params);
  // Runs the event loop until the task reaches conversion, for at most 60 s, and prints the state
  // it stopped in.
  ASSERT_TRUE(loop_.RunUntil([&] { return Item(0).State() == KConverting; }, 60s))
      << StateName(Item(0).State());

  // Fetches the same stream straight from the site, with the token the catalogue computes, to
  // compare it with the temporary file.
  const auto stream =
      httplib::Client(site_.Base())
          .Get("/get_video?video_id=" + picked.id + "&t=" + site::StreamToken(picked.id));
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->body.starts_with("FLV"));
  EXPECT_EQ(ReadFile(first.record.TempPath), stream->body);
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(jobs_[0].fileName, first.record.TempPath);
  EXPECT_EQ(jobs_[0].savePath, first.record.SavePath);
  EXPECT_EQ(jobs_[0].title, first.record.Title);
  EXPECT_EQ(jobs_[0].convertType, "mp3");

  // While the first task converts, the same song is refused, naming that task; once it has
  // finished, a new task for the song takes its place, and its file name, which no file has.
  const BeginDownloadResult second =
      BeginDownload(song, view_, folderPicker_, settings_, boxes_, md_, params);
  EXPECT_EQ(second.outcome, BeginDownloadOutcome::kRefused);
  EXPECT_EQ(second.refusedBy, 0);
  // Ending the conversion with success finishes the first task.
  Item(0).EndConversion(Status::Ok());
  const uint64_t firstId = Item(0).Id();
  const BeginDownloadResult third =
      BeginDownload(song, view_, folderPicker_, settings_, boxes_, md_, params);
  EXPECT_EQ(third.outcome, BeginDownloadOutcome::kQueued);
  ASSERT_EQ(Count(), 1);
  EXPECT_NE(Item(0).Id(), firstId);
  // No file was written at the save path, since the conversion was only recorded, so the same name
  // is free.
  EXPECT_EQ(third.record.SavePath, first.record.SavePath);
  EXPECT_EQ(Item(0).Id(), third.taskId);
}

}  // namespace
}  // namespace tunevale
