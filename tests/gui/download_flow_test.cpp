/*
 * Runs the download path end to end in the Qt event loop. A search against a separate site process
 * yields a result page, one of its download links goes to the controller, a WhenModal handler
 * confirms the prepare-download dialog, and the queue downloads, converts and tags the file while
 * the panel's model shows its progress. The fixture joins the engine, the recording views, the
 * panel and MainFormController, and routes OnDownloadBegun to ShowBegunDownload so that begun
 * downloads reach the panel. site_.SetFault makes the site slow or broken for chosen songs, which
 * drives the failure, refusal and job-limit paths. WaitFor pumps events in 20 ms slices until a
 * condition holds or time runs out.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <regex>
#include <set>

#include "app/site_constants.h"
#include "config/key_access.h"
#include "forms/main_form_controller.h"
#include "gui/app/qt_dispatcher.h"
#include "gui/forms/download_request.h"
#include "gui/forms/option_form.h"
#include "gui/forms/prepare_download_form.h"
#include "gui/forms/qt_prepare_download_view.h"
#include "gui/modal_dialogs.h"
#include "pipeline/task_row.h"
#include "support/media_tools.h"
#include "support/recording_browser_view.h"
#include "support/recording_folder_picker_view.h"
#include "support/recording_main_form_view.h"
#include "support/recording_message_box_view.h"
#include "support/recording_player_view.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/files.h"

namespace tunevale {
namespace {

// The download list panel and the dialogs in the Qt event loop, on a real queue that fetches
// from a stand-in site, converts and tags.
class DownloadFlowTest : public testing::Test {
 protected:
  DownloadFlowTest() {
    // Site constants are loaded from the site process's base address, so the engine uses that
    // site.
    EXPECT_TRUE(LoadSiteConstants(settings_, site_.Base()));
    engine_.SetMainWindow([] { return std::string("Tunevale"); });
    host_.setObjectName(QStringLiteral("TfrmMainForm"));
    // The host starts hidden, so that the first task's arrival has to show the list, which the
    // first test checks.
    host_.hide();
    panel_.SetVisibilityHost(&host_);
    begun_ = controller_.OnDownloadBegun.Subscribe(
        [this](const BeginDownloadResult& result) { ShowBegunDownload(result, engine_, panel_); });
  }

  // Returns false once the given number of seconds has passed without done() holding; by default
  // that is 30 s.
  bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > seconds * 1000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
  // The download links of a result page for the keyword, as the browser hands them over.
  std::vector<std::string> DownloadLinks(const std::string& keyword) {
    search_.keyword = keyword;
    // The page count is noted first, so only a new page that holds a download link ends the wait.
    const size_t pages = wbMain_.html.size();
    controller_.btnSearchNowClick();
    EXPECT_TRUE(WaitFor([&] {
      return wbMain_.html.size() > pages &&
             wbMain_.html.back().find("ACTION=Download") != std::string::npos;
    }));
    std::vector<std::string> links;
    const std::regex link("href=\"(xmd:ACTION=Download[^\"]*)\"");
    const std::string& page = wbMain_.html.back();
    for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it) {
      // Links sit HTML-escaped in the page, so &amp; is turned back into & the way a browser would
      // before handing the link over.
      links.push_back(std::regex_replace((*it)[1].str(), std::regex("&amp;"), "&"));
    }
    return links;
  }
  static std::string Param(const std::string& link, const std::string& name) {
    std::smatch match;
    // Finds name=value after a ':' or '&', up to the next '&'. In
    // "xmd:ACTION=Download&PID=7&ID=3", "ID" gives "3", not "7", because the character before "ID"
    // in "&PID" is P. If the name is absent, the unmatched group gives "".
    std::regex_search(link, match, std::regex("[:&]" + name + "=([^&]*)"));
    return match[1].str();
  }
  // Clicks the link and confirms the dialog with the music folder; the dialog's title.
  std::string Download(const std::string& link) {
    std::string title;
    // The dialog is modal and opens while the link is being handled, so the handler must be
    // registered before navigating. It checks that the file name is the title plus .mp3, points
    // the save folder to dir_/music and confirms.
    test::WhenModal<TfrmPrepareDownload>([&](TfrmPrepareDownload& dialog) {
      title = dialog.edtTitle->text().toStdString();
      EXPECT_EQ(dialog.edtFileName->text().toStdString(), title + ".mp3");
      dialog.cbSaveto->setEditText(QString::fromStdString(dir_.Path("music")));
      dialog.btnDownload->click();
    });
    EXPECT_TRUE(controller_.wbMainBeforeNavigate2(link));
    return title;
  }
  std::string Status(int row) { return panel_.Model().RowStatus(row); }
  // Counts the tasks in the queue that are in the given state.
  int CountIn(EDownloadState state) {
    int count = 0;
    for (int i = 0; i < engine_.md().DownloadList().Count(); ++i) {
      if (engine_.md().DownloadList().Items(i)->State() == state) ++count;
    }
    return count;
  }

  // Members are built top to bottom and destroyed in reverse. Each one uses only those declared
  // above it; for example, controller_ takes panel_.Model() and prepareDownload_.
  test::SiteProcess site_;
  test::TempDir dir_;
  TSettings settings_{{TUNEVALE_DATA_DIR, dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView boxes_;
  QtDispatcher dispatcher_{qApp};
  TfrmEngineWnd engine_{settings_, boxes_, dispatcher_};
  test::RecordingBrowserView wbMain_;
  test::RecordingBrowserView wbCategory_;
  test::RecordingPlayerView player_;
  test::RecordingMainFormView search_;
  test::RecordingFolderPickerView folderPicker_;
  QWidget host_;
  DownloadListPanel panel_{engine_, &host_};
  QtPrepareDownloadView prepareDownload_{&host_, engine_};
  MainFormController controller_{
      engine_,
      {search_, wbMain_, wbCategory_, player_, panel_.Model(), prepareDownload_, folderPicker_},
      dispatcher_};
  Subscription begun_;
};

TEST_F(DownloadFlowTest, ResultLinkBecomesATaggedFileThroughTheDialogAndTheList) {
  const std::vector<std::string> links = DownloadLinks("love");
  ASSERT_FALSE(links.empty());
  std::set<std::string> statuses;
  // Each model change records row 0's status, so brief states such as Converting are caught.
  QObject::connect(&panel_.Model(), &QAbstractItemModel::dataChanged,
                   [&] { statuses.insert(Status(0)); });
  const std::string title = Download(links[0]);
  EXPECT_FALSE(title.empty());
  // No unfilled %2 placeholder and no HTML entity may reach the title.
  EXPECT_EQ(title.find("%2"), std::string::npos);
  EXPECT_EQ(title.find("&amp;"), std::string::npos);

  ASSERT_EQ(panel_.Model().rowCount(), 1);
  EXPECT_TRUE(panel_.DownloadListVisible()) << "shown when a task is added";
  EXPECT_EQ(panel_.Model().index(0, 0).data().toString().toStdString(), title);
  ASSERT_FALSE(wbMain_.scripts.empty());
  // The result page receives a script naming the link's PID.
  EXPECT_EQ(wbMain_.scripts.back(), "ShowDIcon(" + Param(links[0], "PID") + ");");

  const std::string savePath = dir_.Path("music/") + title + ".mp3";
  // Finished alone is not enough: the test also waits for the conversion and the file itself
  // before reading the tag.
  ASSERT_TRUE(WaitFor([&] {
    return Status(0) == "Finished" && engine_.ConversionsPending() == 0 && FileExists(savePath);
  })) << Status(0);
  EXPECT_EQ(panel_.Model().RowImage(0), kImageFinished);
  EXPECT_TRUE(statuses.count("Converting")) << "a conversion shows that it converts";
  // Whether Downloading or 100% is seen depends on how the progress reports happen to fall.
  EXPECT_TRUE(statuses.count("Downloading") || statuses.count("100%"));
  auto tag = test::ReadId3(savePath);
  ASSERT_TRUE(tag.has_value());
  EXPECT_EQ(tag->frames["TIT2"].text, title);

  panel_.lvDL().setCurrentIndex(panel_.ShownIndex(0));
  // pmDLPopup enables the actions for the current row. A finished task can be opened but not
  // restarted.
  panel_.pmDLPopup();
  EXPECT_TRUE(panel_.actOpenFile->isEnabled());
  EXPECT_FALSE(panel_.actRestart->isEnabled());
}

// Whatever search finds the song again.
TEST_F(DownloadFlowTest, ASongWhoseTaskIsNotFinishedIsRefusedWithAMessageNamingIt) {
  const std::vector<std::string> links = DownloadLinks("summer");
  ASSERT_FALSE(links.empty());
  const std::string id = Param(links[0], "ID");
  // The slow fault keeps this song downloading, so a later request for it finds an unfinished
  // task.
  ASSERT_TRUE(site_.SetFault(id, "slow"));
  const std::string title = Download(links[0]);
  ASSERT_TRUE(WaitFor([&] { return CountIn(KDownloading) == 1; }));
  // Another keyword must turn up the same song ID, so the refusal is also checked for a link other
  // than the first.
  const std::vector<std::string> other = DownloadLinks("waves");
  const auto sameSong = std::find_if(
      other.begin(), other.end(), [&](const std::string& link) { return Param(link, "ID") == id; });
  ASSERT_NE(sameSong, other.end()) << "the catalogue has changed";
  // For both links a message must appear and the queue must stay at one row. The text must name
  // the title in quotes and the state after a parenthesis.
  for (const std::string& link : {links[0], *sameSong}) {
    const size_t shown = boxes_.boxes.size();
    Download(link);
    ASSERT_TRUE(WaitFor([&] { return boxes_.boxes.size() > shown; })) << link;
    EXPECT_EQ(panel_.Model().rowCount(), 1);
    const std::string& text = boxes_.boxes.back().text;
    EXPECT_NE(text.find("\"" + title + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("(Downloading"), std::string::npos) << text;
    EXPECT_EQ(text.find("%2"), std::string::npos) << text;
  }
}

TEST_F(DownloadFlowTest, FailedTaskIsDownloadedAgain) {
  const std::vector<std::string> links = DownloadLinks("love");
  ASSERT_FALSE(links.empty());
  // With the redirect fault set to empty the task ends Failed; resetting it to none below lets the
  // restart finish.
  ASSERT_TRUE(site_.SetFault("redirect", "empty"));
  Download(links[0]);
  ASSERT_TRUE(WaitFor([&] { return Status(0) == "Failed"; })) << Status(0);
  // The tooltip must give a reason, not merely repeat the status word.
  EXPECT_FALSE(panel_.Model().index(0, 0).data(Qt::ToolTipRole).toString().isEmpty())
      << "the row tells why";
  EXPECT_NE(panel_.Model().index(0, 0).data(Qt::ToolTipRole).toString(), "Failed");
  panel_.lvDL().setCurrentIndex(panel_.ShownIndex(0));
  panel_.pmDLPopup();
  EXPECT_TRUE(panel_.actRestart->isEnabled());
  EXPECT_FALSE(panel_.actOpenFile->isEnabled());

  ASSERT_TRUE(site_.SetFault("redirect", "none"));
  panel_.actRestart->trigger();
  ASSERT_TRUE(WaitFor([&] { return Status(0) == "Finished" && engine_.ConversionsPending() == 0; }))
      << Status(0);
  panel_.pmDLPopup();
  EXPECT_TRUE(panel_.actOpenFile->isEnabled());
}

TEST_F(DownloadFlowTest, LoweringTheJobLimitSendsRunningTasksBackToWaiting) {
  std::vector<std::string> links = DownloadLinks("love");
  ASSERT_GE(links.size(), 3u);
  links.resize(3);
  // The limit is raised to 3 and applied first, so all three slow downloads run at the same time.
  EXPECT_TRUE(Write(settings_, key::MaxTasks, 3));
  engine_.ApplyMaxTasks();
  for (const std::string& link : links) {
    ASSERT_TRUE(site_.SetFault(Param(link, "ID"), "slow"));
    Download(link);
  }
  ASSERT_TRUE(WaitFor([&] { return CountIn(KDownloading) == 3; }));

  TfrmOptionForm options(&host_, engine_, folderPicker_, {});
  // Lowering the limit to 1 through the dialog's OK button sends the two later tasks back to Ready
  // at once, with no waiting.
  options.edtMaxTasks->setValue(1);
  options.btnOk->click();
  EXPECT_EQ(CountIn(KDownloading), 1);
  EXPECT_EQ(CountIn(KReady), 2);
  EXPECT_EQ(Status(1), "Ready");
  EXPECT_EQ(Status(2), "Ready");

  // Removing the running one asks, then the next one starts; its partial file goes at once,
  // so the same song queued again gets the same temporary name, not a numbered one.
  panel_.lvDL().setCurrentIndex(panel_.ShownIndex(0));
  const std::string partial = engine_.md().DownloadList().Items(0)->FileName;
  // The partial file must exist before the removal, or its disappearance would prove nothing.
  ASSERT_TRUE(WaitFor([&] { return FileExists(partial); }));
  // The recorded box answers Yes to the question about removing a running task.
  boxes_.answer = {kResultYes, false};
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(panel_.Model().rowCount(), 2);
  EXPECT_TRUE(WaitFor([&] { return !FileExists(partial); })) << "a removed task leaves nothing";
  EXPECT_TRUE(WaitFor([&] { return CountIn(KDownloading) == 1; }));
  // Queuing the first song again appends it at row 2. Its old partial file is gone, so it gets the
  // same temporary name as before.
  Download(links[0]);
  ASSERT_EQ(engine_.md().DownloadList().Count(), 3);
  EXPECT_EQ(engine_.md().DownloadList().Items(2)->FileName, partial);
  // Remove All asks for confirmation, which is answered with OK here.
  boxes_.answer = {kResultOk, false};
  panel_.actClearAll->trigger();
  EXPECT_EQ(engine_.md().DownloadList().Count(), 0);
}

}  // namespace
}  // namespace tunevale
