/*
 * Tests UpdateCheck against a site process started with fault options. Start writes const.dat with
 * the update URL, magic word and config path, then builds the settings, MessageBoxes over a
 * recording view, and the check with a fixed query suffix. A check leaves its busy state only
 * while the loop runs, so Answered runs the loop until UpdateBusy turns false. The view records
 * every box shown and answers it from view_.answer, and LastUpdateDate in the settings keeps the
 * day of the last check.
 */
#include "app/update_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "config/key_access.h"
#include "i18n/lang_keys.h"
#include "i18n/message_boxes.h"
#include "i18n/multi_lang.h"
#include "support/recording_message_box_view.h"
#include "support/scoped_env.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/date_time.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// An update check against a stand-in site started with the given options. Boxes are recorded
// and answered from a script.
class UpdateCheckTest : public testing::Test {
 protected:
  // With no updateUrl the site's own /update/ path is used; a given one replaces it, for example
  // an address where nothing listens.
  void Start(const std::vector<std::string>& siteArgs, const std::string& updateUrl = "") {
    site_ = std::make_unique<test::SiteProcess>(siteArgs);
    test::WriteFile(dir_.Path("program/const.dat"),
                    "[const]\nApp.ConfigPath=tv\nApp.MagicWord=Tunevale-Update\nURL.UpdateURL=" +
                        (updateUrl.empty() ? site_->Base() + "/update/?" : updateUrl) + "\n");
    settings_ = std::make_unique<TSettings>(
        SettingsFolders{dir_.Path("program"), dir_.Path("user"), dir_.Path("common")});
    ASSERT_TRUE(settings_->SelectSettingsScope(false));
    boxes_ = std::make_unique<MessageBoxes>(*settings_, language_, skinTexts_, view_);
    boxes_->SetMainWindow([] { return std::string("Tunevale"); });
    // The lambda supplies the query that is appended to the update URL as it stands.
    check_ = std::make_unique<UpdateCheck>(*settings_, network_, *boxes_,
                                           [] { return std::string("&LANG=English&DAY=3"); });
  }

  // Runs until the check is answered.
  void Answered() {
    // The assertion fails if the check is still busy after 20 s.
    ASSERT_TRUE(loop_.RunUntil([&] { return !check_->UpdateBusy(); }, 20s));
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : view_.boxes) texts.push_back(box.text);
    return texts;
  }
  // A day number in the same form as LastUpdateDate.
  int Today() const { return DayNumber(NowLocalDateTime()); }

  test::TempDir dir_;
  EventLoop loop_;
  NetworkThread network_{loop_};
  MultiLang language_{LangData(), LangData()};
  NameValueList skinTexts_;
  test::RecordingMessageBoxView view_;
  std::unique_ptr<test::SiteProcess> site_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<MessageBoxes> boxes_;
  std::unique_ptr<UpdateCheck> check_;
};

TEST_F(UpdateCheckTest, RequestCarriesTheQueryAndManualAnswersSayLatest) {
  Start({});
  // The request URL is the configured URL plus the query suffix, with nothing added between them.
  EXPECT_EQ(check_->RequestUrl(), site_->Base() + "/update/?&LANG=English&DAY=3");
  check_->CheckForUpdate(true);
  check_->CheckForUpdate(true);  // while one is in flight nothing more is sent
  Answered();
  EXPECT_TRUE(site_->WaitForLog("GET /update/?DAY=3&LANG=English -> 200"));
  // A manual check without news shows exactly one box, the "latest version" message.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(langkey::MSGBOX_LastVersionAlready)});
  // The check records today as the day of the last update check.
  EXPECT_EQ(Read(*settings_, key::LastUpdateDate), Today());
}

TEST_F(UpdateCheckTest, AutomaticCheckRunsOncePerDayAndStaysQuietWithoutNews) {
  Start({});
  // Already checked today, so the automatic check starts nothing.
  ASSERT_TRUE(Write(*settings_, key::LastUpdateDate, Today()));
  check_->AutoCheckForUpdate();
  EXPECT_FALSE(check_->UpdateBusy());
  // Yesterday's date lets the automatic check run.
  ASSERT_TRUE(Write(*settings_, key::LastUpdateDate, Today() - 1));
  check_->AutoCheckForUpdate();
  EXPECT_TRUE(check_->UpdateBusy());
  Answered();
  // An automatic check without news shows no box.
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(Read(*settings_, key::LastUpdateDate), Today());
}

TEST_F(UpdateCheckTest, WrongMagicWordIsAFailureOnlyAManualCheckReports) {
  // The site answers with a different magic word, so the answer is not accepted.
  Start({"--magic-word", "somebody-else", "--update-result", "1"});
  // An automatic failure stays silent.
  check_->CheckForUpdate(false);
  Answered();
  EXPECT_TRUE(view_.boxes.empty());
  check_->CheckForUpdate(true);
  Answered();
  // A manual failure shows the error box.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(langkey::ERRORMSG_1011)});
}

TEST_F(UpdateCheckTest, UnreachableServiceIsAFailureToo) {
  // Nothing is expected to listen on port 1 of the loopback address, so the connection fails.
  Start({}, "http://127.0.0.1:1/update/?");
  check_->CheckForUpdate(true);
  Answered();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(langkey::ERRORMSG_1011)});
  // The day is recorded even when the check fails.
  EXPECT_EQ(Read(*settings_, key::LastUpdateDate), Today());
}

// A server that sends a few bytes every 100 ms never stalls; the check still ends within its
// time-out (5 s) as a whole, as a failure, and the next check can run.
TEST_F(UpdateCheckTest, ATrickledAnswerEndsWithinTheTimeOut) {
  Start({"--fault", "update=trickle"});
  const auto started = std::chrono::steady_clock::now();
  check_->CheckForUpdate(true);
  Answered();
  const auto took = std::chrono::steady_clock::now() - started;
  // Lower and upper bounds around the 5 s time-out.
  EXPECT_GE(took, 4s);
  EXPECT_LT(took, 10s) << "the trickle itself lasts a minute";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(langkey::ERRORMSG_1011)});
  // The failed check does not block the next one, which starts at once.
  check_->CheckForUpdate(true);
  EXPECT_TRUE(check_->UpdateBusy());
}

TEST_F(UpdateCheckTest, NewVersionDeclinedTwiceStopsTheDailyDisplay) {
  // With this result the site offers a new version, and the box text names 9.0.0.0.
  Start({"--update-result", "1"});
  // The offer closed by the program's end: no second question follows.
  view_.answer = {kResultNone, false};
  check_->CheckForUpdate(false);
  Answered();
  ASSERT_EQ(view_.boxes.size(), 1u);
  // Closing the offer leaves automatic checks switched on.
  EXPECT_TRUE(Read(*settings_, key::AutoCheckUpdate));
  view_.boxes.clear();

  // Cancel on the offer leads to the question about automatic checks, which is cancelled too.
  view_.answer = {kResultCancel, false};
  check_->CheckForUpdate(false);
  Answered();
  // The offer, then the question about automatic checks, answered "Cancel" and "No" alike.
  ASSERT_EQ(view_.boxes.size(), 2u);
  EXPECT_NE(view_.boxes[0].text.find("Tunevale 9.0.0.0 is out"), std::string::npos);
  EXPECT_EQ(view_.boxes[1].text, langkey::MSGBOX_AutoCheckUpdate);
  EXPECT_TRUE(Read(*settings_, key::AutoCheckUpdate));  // Cancel is not No
  view_.boxes.clear();
  // Answering No to the question switches automatic checks off.
  view_.answer = {kResultNo, false};
  check_->CheckForUpdate(false);
  Answered();
  EXPECT_FALSE(Read(*settings_, key::AutoCheckUpdate));
  // From now on the automatic answer is not shown; a manual one still is.
  view_.boxes.clear();
  // With automatic checks off, an automatic check that finds news shows nothing.
  check_->CheckForUpdate(false);
  Answered();
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(UpdateCheckTest, AcceptedOfferOpensTheWebPage) {
  // The script writes its first argument, the URL to open, to the file "opened".
  test::WriteFile(dir_.Path("browser"),
                  "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + dir_.Path("opened") + "'\n");
  ::chmod(dir_.Path("browser").c_str(), 0755);
  // BROWSER points at the script, so opening a web page runs it.
  test::ScopedEnv browser("BROWSER", dir_.Path("browser"));
  Start({"--update-result", "1"});
  // Accepting the offer opens the download page.
  view_.answer = {kResultOk, false};
  check_->CheckForUpdate(true);
  Answered();
  // The script runs in the background; the loop polls for its output for up to 5 s (500 × 10 ms).
  for (int i = 0; i < 500 && test::ReadFile(dir_.Path("opened")).empty(); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(test::ReadFile(dir_.Path("opened")), site_->Base() + "/web/download\n");
}

}  // namespace
}  // namespace tunevale
