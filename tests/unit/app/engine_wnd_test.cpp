#include "app/engine_wnd.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/key_access.h"
#include "download/saved_list.h"
#include "i18n/lang_keys.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using test::ReadFile;
using test::RecordingMessageBoxView;
using test::WriteFile;

// Tests run as root, so permissions do not stop writes: an all-users folder that cannot be
// written is one whose path runs through a regular file.
class EngineWndTest : public testing::Test {
 protected:
  EngineWndTest() { WriteFile(dir_.Path("program/const.dat"), "[const]\nApp.ConfigPath=tv\n"); }

  SettingsFolders Folders() const {
    return {dir_.Path("program"), dir_.Path("user"), dir_.Path("common")};
  }
  std::string UserDir() const { return dir_.Path("user/tv/"); }
  std::string CommonDir() const { return dir_.Path("common/tv/"); }
  void BlockCommonFolder() {
    std::filesystem::remove_all(dir_.Path("common"));
    WriteFile(dir_.Path("common"), "a file where the folder should be");
  }

  test::TempDir dir_;
  RecordingMessageBoxView view_;
  EventLoop loop_;
};

TEST_F(EngineWndTest, FirstStartWithWritableAllUsersFolderChoosesItSilently) {
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_TRUE(view_.plainMessages.empty());
  EXPECT_TRUE(engine.AllUsersMode());
  EXPECT_EQ(ReadFile(UserDir() + "UserFlag.ini"), "[Flag]\r\nAllUsers=1\r\n\r\n");
  EXPECT_EQ(settings.SettingsDir(), std::filesystem::canonical(CommonDir()).string() + "/");
  EXPECT_TRUE(std::filesystem::exists(CommonDir() + "Setting.dat"));
  EXPECT_FALSE(std::filesystem::exists(UserDir() + "Setting.dat"));
}

TEST_F(EngineWndTest, FirstStartWithoutWritableAllUsersFolderTellsOnceAndUsesTheUsersFolder) {
  BlockCommonFolder();
  {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_FALSE(engine.AllUsersMode());
    EXPECT_EQ(settings.SettingsDir(), std::filesystem::canonical(UserDir()).string() + "/");
  }
  ASSERT_EQ(view_.plainMessages.size(), 1u);
  EXPECT_EQ(view_.plainMessages[0].first, "Tunevale");
  EXPECT_NE(view_.plainMessages[0].second.find(CommonDir()), std::string::npos)
      << view_.plainMessages[0].second;
  EXPECT_EQ(ReadFile(UserDir() + "UserFlag.ini"), "[Flag]\r\nAllUsers=0\r\n\r\n");
  EXPECT_TRUE(std::filesystem::exists(UserDir() + "Setting.dat"));

  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_EQ(view_.plainMessages.size(), 1u) << "later starts do not ask again";
  EXPECT_FALSE(engine.AllUsersMode());
}

TEST_F(EngineWndTest, AllUsersFolderThatBecameUnwritableFlipsTheChoiceForGood) {
  WriteFile(UserDir() + "UserFlag.ini", "[Flag]\nAllUsers=1\n");
  {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_TRUE(engine.AllUsersMode());
  }
  EXPECT_TRUE(view_.plainMessages.empty());

  BlockCommonFolder();
  {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_FALSE(engine.AllUsersMode());
    EXPECT_EQ(settings.SettingsDir(), std::filesystem::canonical(UserDir()).string() + "/");
  }
  EXPECT_EQ(view_.plainMessages.size(), 1u);
  EXPECT_EQ(ReadFile(UserDir() + "UserFlag.ini"), "[Flag]\r\nAllUsers=0\r\n\r\n");

  // Even with the folder writable again the recorded per-user choice stays.
  std::filesystem::remove(dir_.Path("common"));
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_FALSE(engine.AllUsersMode());
  EXPECT_EQ(view_.plainMessages.size(), 1u);
}

class EngineLanguageTest : public EngineWndTest {
 protected:
  EngineLanguageTest() {
    WriteFile(dir_.Path("program/langs/English.lan"),
              "[ResString]\nstrAppName=Tunevale\n[skinres]\nMSG_BTN_OK=&OK\n");
    WriteFile(dir_.Path("program/langs/German.lan"),
              "[ResString]\nstrAppName=Tunevale DE\n[skinres]\nMSG_BTN_CANCEL=Abbrechen\n");
    WriteFile(dir_.Path("program/escape.lan"), "[ResString]\nstrAppName=read from outside\n");
  }
  void StoreLanguage(const std::string& name) {
    WriteFile(UserDir() + "UserFlag.ini", "[Flag]\nAllUsers=0\n");
    WriteFile(UserDir() + "Setting.dat", "[setting]\nLanguage=" + name + "\n");
  }
  std::string StoredLanguage(const TSettings& settings) const {
    return settings.ReadSetting("Language", "(none)");
  }
};

TEST_F(EngineLanguageTest, StartUsesTheStoredLanguageDefaultEnglish) {
  {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_EQ(engine.CurrentLanguage(), "English");
    EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale");
    EXPECT_EQ(StoredLanguage(settings), "English");
  }
  StoreLanguage("German");
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_EQ(engine.CurrentLanguage(), "German");
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale DE");
}

TEST_F(EngineLanguageTest, ForcedLanguageWinsAndBecomesTheStoredChoice) {
  WriteFile(dir_.Path("program/const.dat"), "[const]\nApp.ConfigPath=tv\nLanguage.Force=German\n");
  StoreLanguage("English");
  for (int start = 0; start < 2; ++start) {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_EQ(engine.CurrentLanguage(), "German");
    EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale DE");
    EXPECT_EQ(StoredLanguage(settings), "German");
    engine.SetLanguage("English");  // what the user picks holds only until the next start
  }
}

TEST_F(EngineLanguageTest, LanguageWithoutFileKeepsTheTextsButIsStored) {
  StoreLanguage("Klingon");
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_EQ(engine.CurrentLanguage(), "Klingon");
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "strAppName");
  EXPECT_EQ(engine.Language().FindText("TfrmMainForm", "acExit.Caption"), "&Exit");
  EXPECT_EQ(StoredLanguage(settings), "Klingon");

  engine.SetLanguage("German");
  engine.SetLanguage("../escape");
  EXPECT_EQ(engine.CurrentLanguage(), "../escape");
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale DE")
      << "no file outside langs/ is read";
  EXPECT_EQ(StoredLanguage(settings), "../escape");
}

TEST_F(EngineLanguageTest, SkinTextsFollowEachLanguagesSkinres) {
  StoreLanguage("German");
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_EQ(engine.SkinTexts().Value("MSG_BTN_CANCEL"), "Abbrechen");
  EXPECT_EQ(engine.SkinTexts().Value("MSG_BTN_YES"), "&Yes") << "built in";
  engine.SetLanguage("English");
  EXPECT_EQ(engine.SkinTexts().Value("MSG_BTN_CANCEL"), "Abbrechen")
      << "a language that does not mention a text keeps the previous one";

  std::vector<std::string> names, captions;
  EXPECT_EQ(engine.GetLanguageList(names, captions), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"English", "German"}));
}

TEST_F(EngineLanguageTest, MessageBoxesNeedTheMainWindow) {
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_EQ(engine.ShowMessageBox(langkey::strAppName, {}, 0, MessageKind::Information,
                                  MessageButtons::Ok, 0),
            kResultNone);
  engine.SetMainWindow([] { return std::string("Main"); });
  view_.answer = {kResultOk, false};
  EXPECT_EQ(engine.ShowMessageBox(langkey::strAppName, {}, 0, MessageKind::Information,
                                  MessageButtons::Ok, 0),
            kResultOk);
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0].text, "Tunevale");
  EXPECT_EQ(view_.boxes[0].caption, "Main");
}

// The saved download list at start: the question, and what each answer does.
class EngineListTest : public EngineWndTest {
 protected:
  void SaveList(const std::vector<SavedTask>& tasks) {
    WriteFile(CommonDir() + "downloadlist.sav", SerializeSavedList(tasks));
  }
  SavedTask Task(const std::string& name, EDownloadState state) const {
    // Addresses nobody answers: a started task fails at once.
    return {"http://127.0.0.1:1/" + name, "/nonexistent/" + name + ".mtd", "",
            {"Title=" + name, "SavePath=" + dir_.Path("music/" + name + ".mp3")}, state, {}};
  }
};

TEST_F(EngineListTest, UnfinishedTasksGoOnWhenTheUserSaysOk) {
  SaveList({Task("a", KFinished), Task("b", KDownloading)});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.SetMainWindow([] { return std::string("Main"); });
  view_.answer = {kResultOk, false};
  engine.LoadList();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0].text, langkey::MSGBOX_ContinueLastTask);
  EXPECT_TRUE(view_.boxes[0].showAgainText.has_value());
  ASSERT_EQ(engine.md().DownloadList().Count(), 2);
  EXPECT_EQ(engine.md().DownloadList().Items(1)->State(), KBeforeConnecting);
}

TEST_F(EngineListTest, CancelEmptiesTheListAndTheFileFollows) {
  SaveList({Task("a", KFinished), Task("b", KReady)});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.SetMainWindow([] { return std::string("Main"); });
  view_.answer = {kResultCancel, false};
  engine.LoadList();
  EXPECT_EQ(engine.md().DownloadList().Count(), 0);
  // Written within about a second, without waiting for the exit.
  ASSERT_TRUE(loop_.RunUntil(
      [&] { return ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).empty(); },
      std::chrono::seconds(5)));
  ASSERT_TRUE(engine.SaveList());
  EXPECT_TRUE(ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).empty());
}

TEST_F(EngineListTest, AllFinishedLoadsWithoutAQuestionAndChangesAreSaved) {
  SaveList({Task("a", KFinished)});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.SetMainWindow([] { return std::string("Main"); });
  engine.LoadList();
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(engine.md().DownloadList().Count(), 1);
  ASSERT_TRUE(engine.md().AddTask("http://127.0.0.1:1/new", "/nonexistent/new.mtd", false, 0, "",
                                  NameValueList({"Title=New"})));
  // An added task is on disk at once, with its parameters, before anything else runs.
  const auto saved = ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav"));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].comment, std::vector<std::string>{"Title=New"});
  // Other changes follow within about a second, without any exit.
  engine.md().DownloadList().Delete(0);
  ASSERT_TRUE(loop_.RunUntil(
      [&] { return ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size() == 1; },
      std::chrono::seconds(5)));
}

// A list that cannot be read is kept aside and the user told where, never saved over.
TEST_F(EngineListTest, AnUnreadableListIsKeptAsideAndTold) {
  const std::string junk = std::string("\x01\x02\x03 not a download list\n", 27);
  WriteFile(CommonDir() + "downloadlist.sav", junk);
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.SetMainWindow([] { return std::string("Main"); });
  engine.LoadList();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0].text, langkey::MSGBOX_ListUnreadable);
  EXPECT_EQ(ReadFile(CommonDir() + "downloadlist.sav.unreadable"), junk);
  EXPECT_EQ(engine.md().DownloadList().Count(), 0);
  ASSERT_TRUE(engine.md().AddTask("http://127.0.0.1:1/new", "/nonexistent/new.mtd", false, 0, ""));
  EXPECT_EQ(ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size(), 1u);
  EXPECT_EQ(ReadFile(CommonDir() + "downloadlist.sav.unreadable"), junk);
}

TEST_F(EngineListTest, AStoredTaskLimitBelowOneGivesTheDefault) {
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  for (const auto& [stored, applied] : {std::pair{3, 3}, {0, 5}, {-2, 5}}) {
    ASSERT_TRUE(Write(settings, key::MaxTasks, stored));
    engine.ApplyMaxTasks();
    EXPECT_EQ(engine.md().GetMaxTasks(), applied) << stored;
  }
}

}  // namespace
}  // namespace tunevale
