/*
 * Exercises the download-preparation rules: an entry's title is decoded and split into artist and
 * title, a file name and a cleaned target path are built, and browsed folders are added to the
 * recent list. It also covers loading the dialog's defaults from the settings, saving a confirmed
 * choice back, and the OK check that validates the name and folder. The fixture supplies
 * settings_, a temporary dir_, and boxes_, whose shown requests land in boxView_. Saving tests
 * read their result back through LoadDialogSettings, so each save must run before the load that
 * checks it.
 */
#include "forms/prepare_download.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/key_access.h"
#include "unit/pipeline/add_task_rig.h"

namespace tunevale {
namespace {

using test::ReadFile;
using PrepareDownloadTest = test::AddTaskTest;

// Decoding is all or nothing. When every "&...;" is amp, lt, gt, quot or a decimal code point,
// each becomes its UTF-8 text, so &#128512; turns into a four-byte character. When any one is
// unknown, zero, a surrogate or hexadecimal, the whole title comes back unchanged, so "a &#0; b
// &amp;" keeps its "&amp;" as well.
TEST(PrepareDownloadRules, TitleDecodesCharacterReferencesOrStaysAsItCame) {
  const std::pair<std::string, std::string> cases[] = {
      {"Tom &amp; Jerry", "Tom & Jerry"},
      {"&lt;b&gt; &quot;Live&quot;", "<b> \"Live\""},
      {"Caf&#233; &#20320;&#128512;", "Caf\u00e9 \u4f60\U0001F600"},
      {"Rock &nbsp; Roll &amp;", "Rock &nbsp; Roll &amp;"},  // unknown: nothing decoded
      {"Tom & Jerry", "Tom & Jerry"},                        // no ";" after "&"
      {"a &#0; b &amp;", "a &#0; b &amp;"},
      {"a &#55296; &#x41;", "a &#55296; &#x41;"},  // a surrogate; hexadecimal is not read
      // The page command decoded the address already; a third decoding would eat "+" and "%".
      {"C++ 100% Rock%20Roll", "C++ 100% Rock%20Roll"},
      {"", ""},
  };
  // The title is streamed with each failure because several expected values equal their inputs,
  // and only the input tells which case broke.
  for (const auto& [title, expected] : cases) EXPECT_EQ(DecodeEntryTitle(title), expected) << title;
}

TEST(PrepareDownloadRules, FileNameFromArtistAndTitle) {
  // Artist and title are joined by a bare "-" with no blanks, and the extension is given without
  // its dot and gains one.
  EXPECT_EQ(FileNameFromTags("Blue Lake", "Night Train", "mp3"), "Blue Lake-Night Train.mp3");
  // An empty artist drops the dash too, so the name is just the title plus extension.
  EXPECT_EQ(FileNameFromTags("", "Night Train", "mp3"), "Night Train.mp3");
  EXPECT_EQ(FileNameFromTags("AC/DC", " T?t ", "aac"), "AC/DC- T?t .aac");  // GetTargetPath cleans
}

// The name is cleaned before the extension is added. The extension is matched without regard to
// case, and a name that already ends in it keeps its own spelling, as "song.MP3". Any other
// ending, even a known one like ".mp4", gets the extension appended after it.
TEST(PrepareDownloadRules, TargetPathCleansTheNameAndAddsTheExtensionOnce) {
  struct Case {
    std::string folder;
    std::string fileName;
    std::string extension;
    std::string expected;
  };
  // Path-unfit characters (? / : | ") and edge blanks are removed while inner dots stay, as in
  // "T.N.T.". Leading dots go too, so "../up.mp3" and ".hidden.mp3" end as "up.mp3" and
  // "hidden.mp3". A name with nothing left before the extension yields the folder and its
  // separator alone.
  const Case cases[] = {
      {"/m", "a?b.mp3", ".mp3", "/m/ab.mp3"},
      {"/m", "song.MP3", ".mp3", "/m/song.MP3"},
      {"/m", "song.mp4", ".mp3", "/m/song.mp4.mp3"},
      {"/m", "song", ".aac", "/m/song.aac"},
      {"/m", "song.mp3", ".aac", "/m/song.mp3.aac"},
      {"/m", "mp3", ".mp3", "/m/mp3.mp3"},
      {"/m", " AC/DC-T.N.T.:Live|\"x\" ", ".mp3", "/m/ACDC-T.N.T.Livex.mp3"},
      {"/m/", "../up.mp3", ".mp3", "/m/up.mp3"},  // one separator; no way out of the folder
      {"/m", "..mp3", ".mp3", "/m/"},             // nothing but the extension: refused
      {"/m", ".hidden.mp3", ".mp3", "/m/hidden.mp3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetTargetPath(c.folder, c.fileName, c.extension), c.expected) << c.fileName;
  }
}

TEST(PrepareDownloadRules, BrowsedFoldersGoOnTopAndTenAreKept) {
  std::string text = "/start";
  std::vector<std::string> recent{"/old"};
  // The choice becomes the folder text and goes to the front of the recent list.
  AddBrowsedFolder("/new", text, recent);
  AddBrowsedFolder("/new", text, recent);  // the text already: nothing
  AddBrowsedFolder("", text, recent);      // browser closed without a choice
  EXPECT_EQ(text, "/new");
  EXPECT_EQ(recent, (std::vector<std::string>{"/new", "/old"}));
  // A folder already lower in the list is added again at the front rather than moved, so
  // duplicates can appear.
  AddBrowsedFolder("/old", text, recent);  // the one further down stays
  EXPECT_EQ(recent, (std::vector<std::string>{"/old", "/new", "/old"}));

  recent.clear();
  // Eleven additions overflow the limit of ten. The oldest, "/f0", falls off the end, leaving
  // "/f10" first and "/f1" last.
  for (int i = 0; i < 11; ++i) AddBrowsedFolder("/f" + std::to_string(i), text, recent);
  ASSERT_EQ(recent.size(), kMaxRecentFolders);
  EXPECT_EQ(recent.front(), "/f10");
  EXPECT_EQ(recent.back(), "/f1");
}

// With nothing stored, the defaults are an empty artist, the decoded title, and a file name of
// that title plus ".mp3". The folder is the fixture's home folder, the format mp3 and auto-rename
// on, with empty recent-folder, artist and album lists and the tag section closed.
TEST_F(PrepareDownloadTest, FirstStartProposesTheTitleOnTheDesktop) {
  TUrlInfo song;
  song.Title = "Tom &amp; Jerry";
  // Loading is not read-only: it also writes the tag section's state into Setting.dat, which the
  // check below relies on.
  const PrepareDownloadDefaults defaults = LoadDialogSettings(settings_, song);
  EXPECT_EQ(defaults, (PrepareDownloadDefaults{"",
                                               "Tom & Jerry",
                                               "Tom & Jerry.mp3",
                                               dir_.Path("home"),
                                               "mp3",
                                               true,
                                               {},
                                               {},
                                               {},
                                               false}));
  // Opening the tag section (closed) at creation writes its state.
  EXPECT_NE(ReadFile(settings_.SettingsDir() + "Setting.dat").find("ShowMp3TagEdit=0"),
            std::string::npos);
}

// The video's title names the artist, or the record brings the source's own; the person may
// still change both.
TEST_F(PrepareDownloadTest, TheArtistComesFromTheSourceOrTheVideoTitle) {
  TUrlInfo song;
  // The title is split at " - " into artist and title, the bracketed "[Lyrics]" is dropped, and
  // the artist part feeds the file name.
  song.Title = "Blue Lake - Tom &amp; Jerry [Lyrics]";
  PrepareDownloadDefaults defaults = LoadDialogSettings(settings_, song);
  EXPECT_EQ(defaults.artist, "Blue Lake");
  EXPECT_EQ(defaults.title, "Tom & Jerry");
  EXPECT_EQ(defaults.fileName, "Blue Lake-Tom & Jerry.mp3");
  // ProposedChoice carries the split artist and title over from the defaults into the choice the
  // dialog starts with.
  const PrepareDownloadChoice choice = ProposedChoice(defaults);
  EXPECT_EQ(choice.artist, "Blue Lake");
  EXPECT_EQ(choice.title, "Tom & Jerry");

  // An artist given by the source replaces the one taken from the title, while the title still
  // comes from the split.
  song.Artist = "Lake Band";
  defaults = LoadDialogSettings(settings_, song);
  EXPECT_EQ(defaults.artist, "Lake Band");
  EXPECT_EQ(defaults.fileName, "Lake Band-Tom & Jerry.mp3");
}

// Each stored key below overrides one first-start default.
TEST_F(PrepareDownloadTest, StoredSettingsAndHistoriesAreRead) {
  ASSERT_TRUE(Write(settings_, key::MusicSaveTo, "/music"));
  // Format index 1 is read as aac, as the expected file name and format show.
  ASSERT_TRUE(Write(settings_, key::MusicConvertingType, 1));
  ASSERT_TRUE(Write(settings_, key::AutoRename, false));
  ASSERT_TRUE(Write(settings_, key::ShowMp3TagEdit, true));
  // The count decides how many indices are tried: with a count of 3, indices 0 to 2 are read.
  ASSERT_TRUE(Write(settings_, key::SaveTo.count, 3));
  ASSERT_TRUE(WriteItem(settings_, key::SaveTo, 0, "/a"));
  ASSERT_TRUE(WriteItem(settings_, key::SaveTo, 2, "/c"));  // 1 is absent: skipped
  ASSERT_TRUE(Write(settings_, key::Artists.count, 2));
  // An empty entry inside the count is dropped just like an absent one.
  ASSERT_TRUE(WriteItem(settings_, key::Artists, 0, ""));
  ASSERT_TRUE(WriteItem(settings_, key::Artists, 1, "Blue Lake"));
  // Index 2 lies past the count of 2, so it is never read even though it is stored.
  ASSERT_TRUE(WriteItem(settings_, key::Artists, 2, "beyond the count"));
  // A count edited by hand far beyond reason is read as a bounded one.
  ASSERT_TRUE(Write(settings_, key::Albums.count, 2000000000));
  // The huge album count still reads this one entry, so the bound stops the loop without rejecting
  // the list.
  ASSERT_TRUE(WriteItem(settings_, key::Albums, 0, "Night"));

  TUrlInfo song;
  song.Title = "Song";
  // The defaults reflect the stored folder, format, auto-rename off and tag section open, plus the
  // histories with their gaps and empty entries removed.
  const PrepareDownloadDefaults defaults = LoadDialogSettings(settings_, song);
  EXPECT_EQ(defaults, (PrepareDownloadDefaults{"",
                                               "Song",
                                               "Song.aac",
                                               "/music",
                                               "aac",
                                               false,
                                               {"/a", "/c"},
                                               {"Blue Lake"},
                                               {"Night"},
                                               true}));

  // A format index that selects nothing falls back to mp3.
  for (int index : {3, -1}) {
    // Both indices are written over the earlier 1 on the same settings, so each load sees only the
    // value just stored.
    ASSERT_TRUE(Write(settings_, key::MusicConvertingType, index));
    EXPECT_EQ(LoadDialogSettings(settings_, song).fileName, "Song.mp3") << index;
  }
}

// Saving appends the confirmed artist and album to their lists only when the lists lack that exact
// text, then stores the new count. Each case feeds the same list and text to both artists and
// albums, so both must come out alike.
TEST_F(PrepareDownloadTest, SavedHistoriesGainTheConfirmedTextOnce) {
  // Any failed write to disk during these saves fails the test instead of passing silently.
  settings_.SetFlushFailureHandler([](const std::string& error) { ADD_FAILURE() << error; });
  struct Case {
    std::vector<std::string> listed;
    std::string confirmed;
    std::vector<std::string> stored;  // entries up to the stored count
  };
  // Cases run in order on the same settings, and each save rewrites the counts.
  const Case cases[] = {
      {{"A", "B"}, "C", {"A", "B", "C"}},
      {{"A", "B"}, "B", {"A", "B"}},
      {{"a"}, "A", {"a", "A"}},  // compared exactly
      {{}, "", {""}},            // stored, and skipped when read
      {{}, "Z", {"Z"}},          // a cleared list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirmed);
    PrepareDownloadChoice choice;
    choice.folder = "/music";
    choice.format = "mp3";
    choice.artists = c.listed;
    choice.artist = c.confirmed;
    choice.albums = c.listed;
    choice.album = c.confirmed;
    SaveDialogSettings(settings_, choice);
    for (const SettingList& list : {key::Artists, key::Albums}) {
      // The stored count equals the list length after the append, which shows that older entries
      // beyond it are not counted.
      ASSERT_EQ(Read(settings_, list.count), static_cast<int>(c.stored.size()));
      for (size_t i = 0; i < c.stored.size(); ++i) {
        EXPECT_EQ(ReadItem(settings_, list, static_cast<int>(i)), c.stored[i]);
      }
    }
  }
  // Entries of an earlier, longer list stay in the file beyond the count and are not read.
  EXPECT_EQ(ReadItem(settings_, key::Artists, 1), "A");
  // Item 1 still holds "A" from the {"a", "A"} case, yet the load stops at the count of 1 and sees
  // only "Z".
  EXPECT_EQ(LoadDialogSettings(settings_, TUrlInfo()).artists, std::vector<std::string>{"Z"});
}

// The saved choice's folder, format, auto-rename and histories come back as the next dialog's
// defaults. Its title, artist and file name do not; the next file name is built from the new
// song's title and the saved format.
TEST_F(PrepareDownloadTest, SavedSettingsAreWhatTheNextDialogStartsWith) {
  settings_.SetFlushFailureHandler([](const std::string& error) { ADD_FAILURE() << error; });
  PrepareDownloadChoice choice;
  choice.title = "Night Train";
  choice.artist = "Blue Lake";
  choice.album = "Night";
  choice.format = "aac";
  choice.folder = "/music/new";  // the folder text is not added to the recent folders
  choice.fileName = "Blue Lake-Night Train.aac";
  choice.autoRename = false;
  choice.recentFolders = {"/music/a", "/music/b"};
  choice.artists = {"Old"};
  // The confirmed artist "Blue Lake" is appended after "Old", and the album "Night" starts a new
  // list.
  SaveDialogSettings(settings_, choice);

  TUrlInfo song;
  song.Title = "Next";
  EXPECT_EQ(LoadDialogSettings(settings_, song), (PrepareDownloadDefaults{"",
                                                                          "Next",
                                                                          "Next.aac",
                                                                          "/music/new",
                                                                          "aac",
                                                                          false,
                                                                          {"/music/a", "/music/b"},
                                                                          {"Old", "Blue Lake"},
                                                                          {"Night"},
                                                                          false}));
  // The recent folders are saved as given, two entries, with the folder text not added among them.
  EXPECT_EQ(Read(settings_, key::SaveTo.count), 2);
}

TEST_F(PrepareDownloadTest, OkNeedsANameAndAFolderThatExistsOrCanBeMade) {
  test::WriteFile(dir_.Path("file"), "not a folder");
  struct Case {
    std::string fileName;
    std::string folder;
    PrepareDownloadCheck expected;
  };
  const Case cases[] = {
      {"", dir_.Path("music"), PrepareDownloadCheck::kFocusFileName},
      {" ?*/ ", dir_.Path("music"), PrepareDownloadCheck::kFocusFileName},
      {"..mp3", dir_.Path("music"), PrepareDownloadCheck::kFocusFileName},
      {"///.mp3", dir_.Path("music"), PrepareDownloadCheck::kFocusFileName},
      {"Song.mp3", "", PrepareDownloadCheck::kFocusFolder},
      {"", "", PrepareDownloadCheck::kFocusFileName},
      {"Song.mp3", dir_.Path("new/deeper/music"), PrepareDownloadCheck::kAccepted},
      {"Song.mp3", dir_.Path("new/deeper/music"), PrepareDownloadCheck::kAccepted},
  };
  for (const Case& c : cases) {
    PrepareDownloadChoice choice;
    choice.fileName = c.fileName;
    choice.folder = c.folder;
    choice.format = "mp3";
    EXPECT_EQ(CheckDownloadChoice(choice, boxes_), c.expected) << c.fileName << " in " << c.folder;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("new/deeper/music")));
  // None of these outcomes shows a message box; the caller is only told which field to focus.
  EXPECT_TRUE(boxView_.boxes.empty());
}

// The folder lies under a plain file, so it cannot be created.
TEST_F(PrepareDownloadTest, AFolderThatCannotBeMadeIsSaidUntilSilenced) {
  test::WriteFile(dir_.Path("file"), "not a folder");
  PrepareDownloadChoice choice;
  choice.fileName = "Song.mp3";
  choice.folder = dir_.Path("file/music");

  boxView_.answer = {kResultOk, true};  // "don't show again" ticked
  // The refusal shows one error box with a single OK button and a show-again check box.
  EXPECT_EQ(CheckDownloadChoice(choice, boxes_), PrepareDownloadCheck::kFocusFolder);
  ASSERT_EQ(boxView_.boxes.size(), 1u);
  const MessageBoxRequest& box = boxView_.boxes[0];
  EXPECT_EQ(box.text, "The folder cannot be created.");
  EXPECT_EQ(box.kind, MessageKind::kError);
  ASSERT_EQ(box.buttons.size(), 1u);
  EXPECT_EQ(box.buttons[0].result, kResultOk);
  EXPECT_TRUE(box.showAgainText.has_value());

  // With the tick remembered, the same refusal still returns kFocusFolder but shows no further
  // box, and the show-again flag for this identifier is off in the settings.
  EXPECT_EQ(CheckDownloadChoice(choice, boxes_), PrepareDownloadCheck::kFocusFolder);
  EXPECT_EQ(boxView_.boxes.size(), 1u);
  EXPECT_FALSE(settings_.GetShowAgain(kShowAgainCannotCreateDir));
}

}  // namespace
}  // namespace tunevale
