#include "app/engine_wnd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "config/key_access.h"
#include "download/saved_list.h"
#include "i18n/lang_keys.h"
#include "pipeline/temp_folder.h"
#include "support/conversion_rig.h"
#include "unit/app/engine_fixture.h"
#include "unit/pipeline/flv_inputs.h"

namespace tunevale {
namespace {

using test::EngineListTest;
using test::EngineWndTest;
using test::ReadFile;
using test::WriteFile;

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

// An ordinary user cannot make the machine-wide folder: that is no news to them. (The box for
// a folder that is there but closed to the user is checked in the command-line tests, which
// can run the program as another user.)
TEST_F(EngineWndTest, FirstStartWhereTheAllUsersFolderCannotBeMadeUsesTheUsersFolderSilently) {
  BlockCommonFolder();
  {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_FALSE(engine.AllUsersMode());
    EXPECT_EQ(settings.SettingsDir(), std::filesystem::canonical(UserDir()).string() + "/");
  }
  EXPECT_TRUE(view_.plainMessages.empty());
  EXPECT_EQ(ReadFile(UserDir() + "UserFlag.ini"), "[Flag]\r\nAllUsers=0\r\n\r\n");
  EXPECT_TRUE(std::filesystem::exists(UserDir() + "Setting.dat"));

  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_FALSE(engine.AllUsersMode());
  EXPECT_TRUE(view_.plainMessages.empty());
}

TEST_F(EngineWndTest, AllUsersFolderThatBecameUnwritableFlipsTheChoiceForGood) {
  WriteFile(UserDir() + "UserFlag.ini", "[Flag]\nAllUsers=1\n");
  {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_TRUE(engine.AllUsersMode());
  }
  BlockCommonFolder();
  {
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_FALSE(engine.AllUsersMode());
    EXPECT_EQ(settings.SettingsDir(), std::filesystem::canonical(UserDir()).string() + "/");
  }
  EXPECT_EQ(ReadFile(UserDir() + "UserFlag.ini"), "[Flag]\r\nAllUsers=0\r\n\r\n");

  // Even with the folder writable again the recorded per-user choice stays.
  std::filesystem::remove(dir_.Path("common"));
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_FALSE(engine.AllUsersMode());
  EXPECT_TRUE(view_.plainMessages.empty());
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

// A removed or renamed language file, or a Setting.dat from another installation: the built-in
// English texts stand in, the template files among them, and the name stays stored.
TEST_F(EngineLanguageTest, LanguageWithoutFileFallsBackToTheBuiltInEnglishButIsStored) {
  StoreLanguage("Klingon");
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  EXPECT_EQ(engine.CurrentLanguage(), "Klingon");
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale");
  EXPECT_EQ(engine.GetLangText(langkey::ResultFileTpl), "res/result.tpl");
  EXPECT_NE(engine.GetLangText(langkey::MSGBOX_ContinueLastTask), langkey::MSGBOX_ContinueLastTask);
  EXPECT_EQ(engine.Language().FindText("TfrmMainForm", "acExit.Caption"), "&Exit");
  EXPECT_EQ(StoredLanguage(settings), "Klingon");

  engine.SetLanguage("German");
  engine.SetLanguage("../escape");
  EXPECT_EQ(engine.CurrentLanguage(), "../escape");
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale DE")
      << "no file outside langs/ is read";
  EXPECT_EQ(StoredLanguage(settings), "../escape");
}

TEST_F(EngineLanguageTest, FileExtensionInAnyCaseLoadsWhatTheMenuLists) {
  WriteFile(dir_.Path("program/langs/Francais.LAN"), "[ResString]\nstrAppName=Tunevale FR\n");
  StoreLanguage("Francais");
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  std::vector<std::string> names, captions;
  engine.GetLanguageList(names, captions);
  EXPECT_NE(std::find(names.begin(), names.end(), "Francais"), names.end());
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale FR");
  // The name itself keeps its case: another language's name does not pick this file.
  engine.SetLanguage("francais");
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale FR") << "nothing new was loaded";
  engine.SetLanguage("German");
  engine.SetLanguage("francais");
  EXPECT_EQ(engine.GetLangText(langkey::strAppName), "Tunevale DE");
}

// A Setting.dat the user made read-only stays as it is; the user hears of it once, however
// many writes follow, and again only after a write went through in between.
TEST_F(EngineLanguageTest, SettingsThatCannotBeSavedAreToldOnce) {
  StoreLanguage("English");
  const std::string file = UserDir() + "Setting.dat";
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  ASSERT_TRUE(view_.plainMessages.empty());
  const std::string before = ReadFile(file);
  ::chmod(file.c_str(), 0444);
  engine.SetLanguage("German");
  engine.SetLanguage("English");
  ASSERT_EQ(view_.plainMessages.size(), 1u);
  EXPECT_NE(view_.plainMessages[0].second.find("could not save its settings"), std::string::npos);
  EXPECT_NE(view_.plainMessages[0].second.find("read-only"), std::string::npos)
      << view_.plainMessages[0].second;
  EXPECT_EQ(ReadFile(file), before) << "the file is left alone";

  ::chmod(file.c_str(), 0644);
  engine.SetLanguage("German");
  EXPECT_NE(ReadFile(file).find("Language=German"), std::string::npos);
  ::chmod(file.c_str(), 0444);
  engine.SetLanguage("English");
  EXPECT_EQ(view_.plainMessages.size(), 2u);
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
  EXPECT_EQ(engine.ShowMessageBox(langkey::strAppName, {}, 0, MessageKind::kInformation,
                                  MessageButtons::kOk, kResultNone),
            kResultNone);
  engine.SetMainWindow([] { return std::string("Main"); });
  view_.answer = {kResultOk, false};
  EXPECT_EQ(engine.ShowMessageBox(langkey::strAppName, {}, 0, MessageKind::kInformation,
                                  MessageButtons::kOk, kResultNone),
            kResultOk);
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0].text, "Tunevale");
  EXPECT_EQ(view_.boxes[0].caption, "Main");
}

TEST_F(EngineWndTest, SavedListLiesInTheFolderTheStartChooses) {
  struct Case {
    const char* what;
    bool blockCommon;
    const char* userFlag;  // UserFlag.ini, none when null
    bool common;           // the all-users folder is expected
  };
  const Case cases[] = {
      {"nothing recorded, writable", false, nullptr, true},
      {"nothing recorded, not writable", true, nullptr, false},
      {"all users recorded", false, "[Flag]\nAllUsers=1\n", true},
      {"per user recorded", false, "[Flag]\nAllUsers=0\n", false},
      {"all users recorded, not writable", true, "[Flag]\nAllUsers=1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.Path("user"));
    std::filesystem::remove_all(dir_.Path("common"));
    if (c.blockCommon) BlockCommonFolder();
    if (c.userFlag) WriteFile(UserDir() + "UserFlag.ini", c.userFlag);
    TSettings settings(Folders());
    // Before the engine chose, the path is the one it is going to choose.
    const std::string before = TfrmEngineWnd::SavedListPath(settings);
    EXPECT_EQ(before, (c.common ? CommonDir() : UserDir()) + "downloadlist.sav");
    TfrmEngineWnd engine(settings, view_, loop_);
    EXPECT_EQ(TfrmEngineWnd::SavedListPath(settings), settings.SettingsDir() + "downloadlist.sav");
    EXPECT_EQ(std::filesystem::weakly_canonical(TfrmEngineWnd::SavedListPath(settings)),
              std::filesystem::weakly_canonical(before));
  }
}

// The saved download list at start: the question, and what each answer does.
// The question waits for the shown window; until then the tasks are there, held.
TEST_F(EngineListTest, UnfinishedTasksGoOnWhenTheUserSaysOkOverTheShownWindow) {
  SaveList({Task("a", KFinished), Task("b", KDownloading)});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  view_.answer = {kResultOk, false};
  engine.LoadList();
  EXPECT_TRUE(view_.boxes.empty());
  const TDownloadList& list = engine.md().DownloadList();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1)->State(), KReady);
  EXPECT_TRUE(engine.ContinueQuestionPending());

  engine.SetMainWindow([] { return std::string("Main"); });
  engine.AskAboutLoadedList();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0].text, engine.GetLangText(langkey::MSGBOX_ContinueLastTask));
  EXPECT_NE(view_.boxes[0].text, langkey::MSGBOX_ContinueLastTask);
  EXPECT_TRUE(view_.boxes[0].showAgainText.has_value());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1)->State(), KBeforeConnecting);
  EXPECT_FALSE(engine.ContinueQuestionPending());
}

// No answer (no window to ask over) is no "discard": every task stays, held, and is saved;
// what is added meanwhile runs, and a later Cancel takes only what the saved list brought.
TEST_F(EngineListTest, NoAnswerKeepsEveryTaskAndCancelTakesOnlyTheSavedOnes) {
  SaveList({Task("a", KFinished), Task("b", KReady)});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.LoadList();
  engine.AskAboutLoadedList();
  EXPECT_TRUE(view_.boxes.empty());
  TDownloadList& list = engine.md().DownloadList();
  ASSERT_TRUE(engine.md().AddTask("http://127.0.0.1:1/new", "/nonexistent/new.mtd", false, 0, ""));
  engine.md().Schedule();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(1)->State(), KReady) << "held, though the new task was scheduled";
  EXPECT_NE(list.Items(2)->State(), KReady);
  ASSERT_TRUE(engine.SaveList());
  EXPECT_EQ(ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size(), 3u);

  engine.SetMainWindow([] { return std::string("Main"); });
  view_.answer = {kResultCancel, false};
  engine.AskAboutLoadedList();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Key(0), "http://127.0.0.1:1/new");
}

// A paused task is the user's choice, not an unanswered one: it comes back paused, with its
// partial download, asks nothing, and neither answer about the others runs or drops it.
TEST_F(EngineListTest, APausedTaskStaysPausedAcrossARestartWithItsPartialDownload) {
  SavedTask paused = Task("p", KReady);
  // In the temporary folder, which every start empties of what no task needs.
  paused.fileName = CommonDir() + "Downloading/p.mtd";
  paused.paused = true;
  std::filesystem::create_directories(CommonDir() + "Downloading");
  WriteFile(paused.fileName, "first bytes");
  for (const int answer : {kResultOk, kResultCancel}) {
    SCOPED_TRACE(answer);
    SaveList({paused, Task("b", KReady)});
    TSettings settings(Folders());
    TfrmEngineWnd engine(settings, view_, loop_);
    engine.LoadList();
    engine.SetMainWindow([] { return std::string("Main"); });
    view_.boxes.clear();
    view_.answer = {answer, false};
    engine.AskAboutLoadedList();
    EXPECT_EQ(view_.boxes.size(), 1u) << "asked about the other task";
    const TDownloadList& list = engine.md().DownloadList();
    ASSERT_GE(list.Count(), 1);
    EXPECT_EQ(list.Key(0), paused.url);
    EXPECT_TRUE(list.Items(0)->Paused);
    EXPECT_EQ(list.Items(0)->State(), KReady);
    EXPECT_EQ(ReadFile(paused.fileName), "first bytes");
    ASSERT_TRUE(engine.SaveList());
    EXPECT_TRUE(ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).at(0).paused);
  }

  SaveList({paused});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.LoadList();
  EXPECT_FALSE(engine.ContinueQuestionPending()) << "nothing to ask about";
}

// A task removed while it converts: its conversion stops, no song file is made (nor a partial
// one beside it), and its download goes.
TEST_F(EngineListTest, RemovingAConvertingTaskStopsItsConversionAndDeletesItsDownload) {
  SavedTask converting = Task("long", KConverting);
  std::filesystem::create_directories(CommonDir() + "Downloading");
  std::filesystem::copy_file(test::LongInput(), converting.fileName);
  converting.streamSize = std::filesystem::file_size(converting.fileName);
  converting.comment.push_back("ConvertType=mp3");
  SaveList({converting});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.LoadList(UnfinishedTasks::kContinue);
  TDownloadList& list = engine.md().DownloadList();
  ASSERT_EQ(list.Count(), 1);
  ASSERT_EQ(list.Items(0)->State(), KConverting);
  ASSERT_TRUE(
      loop_.RunUntil([&] { return list.Items(0)->ConversionBegun; }, std::chrono::minutes(1)));
  int ended = 0;
  const Subscription ends =
      engine.OnConversionEnded.Subscribe([&](const ConversionReport&) { ++ended; });

  list.Delete(0);
  EXPECT_EQ(engine.ConversionsPending(), 0);
  loop_.RunUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(std::filesystem::exists(converting.fileName));
  EXPECT_TRUE(test::FolderEntries(dir_.Path("music")).empty());
}

// A remembered answer needs no window: it holds at once, before the window exists.
TEST_F(EngineListTest, TheRememberedAnswerHoldsWithoutAWindow) {
  for (const auto& [remembered, count, started] :
       {std::tuple{kResultOk, 2, true}, {kResultCancel, 0, false}}) {
    SCOPED_TRACE(remembered);
    SaveList({Task("a", KFinished), Task("b", KReady)});
    TSettings settings(Folders());
    ASSERT_TRUE(settings.SelectSettingsScope(true));
    ASSERT_TRUE(settings.SetShowAgain(kShowAgainContinueLastTask, false));
    ASSERT_TRUE(settings.SetShowAgainResult(kShowAgainContinueLastTask, remembered));
    TfrmEngineWnd engine(settings, view_, loop_);
    engine.LoadList();
    EXPECT_TRUE(view_.boxes.empty());
    EXPECT_FALSE(engine.ContinueQuestionPending());
    const TDownloadList& list = engine.md().DownloadList();
    ASSERT_EQ(list.Count(), count);
    if (started) {
      EXPECT_NE(list.Items(1)->State(), KReady);
    }
  }
}

TEST_F(EngineListTest, CancelEmptiesTheListAndTheFileFollows) {
  SaveList({Task("a", KFinished), Task("b", KReady)});
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.SetMainWindow([] { return std::string("Main"); });
  view_.answer = {kResultCancel, false};
  engine.LoadList();
  engine.AskAboutLoadedList();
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
  // An added task is on disk at once, with its parameters: written in the background, but
  // without waiting for the delay that gathers other changes.
  ASSERT_TRUE(loop_.RunUntil(
      [&] { return ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size() == 2; },
      ListSaver::kDelay / 2));
  const auto saved = ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav"));
  EXPECT_EQ(saved[1].comment, std::vector<std::string>{"Title=New"});
  // Other changes follow within about a second, without any exit.
  engine.md().DownloadList().Delete(0);
  ASSERT_TRUE(loop_.RunUntil(
      [&] { return ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size() == 1; },
      std::chrono::seconds(5)));
}

// A list that cannot be read is kept aside and the user told where, never saved over.
TEST_F(EngineListTest, AnUnreadableListIsKeptAsideAndTold) {
  const std::string junk = "\x01\x02\x03 not a download list\n";
  WriteFile(CommonDir() + "downloadlist.sav", junk);
  TSettings settings(Folders());
  TfrmEngineWnd engine(settings, view_, loop_);
  engine.SetMainWindow([] { return std::string("Main"); });
  engine.LoadList();
  EXPECT_TRUE(view_.boxes.empty()) << "told over the shown window";
  engine.AskAboutLoadedList();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_NE(view_.boxes[0].text.find(CommonDir() + "downloadlist.sav.unreadable"),
            std::string::npos)
      << view_.boxes[0].text;
  EXPECT_EQ(ReadFile(CommonDir() + "downloadlist.sav.unreadable"), junk);
  EXPECT_EQ(engine.md().DownloadList().Count(), 0);
  ASSERT_TRUE(engine.md().AddTask("http://127.0.0.1:1/new", "/nonexistent/new.mtd", false, 0, ""));
  EXPECT_TRUE(loop_.RunUntil(
      [&] { return ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size() == 1; },
      ListSaver::kDelay / 2));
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
