#include "forms/main_form_controller.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/engine_wnd.h"
#include "app/site_constants.h"
#include "i18n/lang_keys.h"
#include "support/recording_main_form_views.h"
#include "support/recording_message_box_view.h"
#include "support/scripted_http_server.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"
#include "util/text.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// The whole search against a real stand-in site, with the program's own pages and language
// files; the screen is a set of recording views.
class SearchControllerTest : public testing::Test {
 protected:
  SearchControllerTest() {
    // Every service address the engine uses then points at the local site process; a failed load
    // is reported but the test goes on.
    EXPECT_TRUE(LoadSiteConstants(settings_, site_.Base()));
    engine_.SetMainWindow([] { return std::string("Tunevale"); });
  }

  // The shared loop has to run so that replies from the network are handled; false means the
  // condition did not hold within 30 s.
  bool WaitFor(const std::function<bool()>& done) { return loop_.RunUntil(done, 30s); }
  // Counts every page rendered since the fixture was built, not only new ones: pages = 2 waits for
  // the second render, because html is only cleared where a test clears it.
  bool WaitForPage(test::RecordingBrowserView& browser, size_t pages = 1) {
    return WaitFor([&] { return browser.html.size() >= pages; });
  }
  // An empty string means the current result list has no value of that name.
  std::string Record(std::string_view name) { return engine_.Search().ResultList().Value(name); }

  // Members are built in declaration order, and the later ones rely on it: settings_ needs dir_,
  // engine_ needs settings_, boxes_ and loop_, and controller_ needs engine_ and the views; the
  // site starts first so the constructor can load its constants.
  test::SiteProcess site_;
  test::TempDir dir_;
  TSettings settings_{{TUNEVALE_DATA_DIR, dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView boxes_;
  EventLoop loop_;
  TfrmEngineWnd engine_{settings_, boxes_, loop_};
  test::RecordingMainFormViews views_;
  test::RecordingMainFormView& form_ = views_.form;
  test::RecordingBrowserView& wbMain_ = views_.wbMain;
  test::RecordingBrowserView& wbCategory_ = views_.wbCategory;
  test::RecordingPlayerView& player_ = views_.player;
  MainFormController controller_{engine_, views_.Views(), loop_};
};

TEST_F(SearchControllerTest, KeywordBecomesARenderedResultPage) {
  form_.keyword = "love";
  controller_.btnSearchNowClick();
  ASSERT_EQ(wbMain_.navigations.size(), 1u);
  // The loading page is navigated to at once; the result itself comes later as rendered html.
  EXPECT_NE(wbMain_.navigations[0].find("res/loading.html"), std::string::npos);
  EXPECT_EQ(form_.activePage, MainPage::kResult);
  EXPECT_EQ(form_.items, std::vector<std::string>{"love"});
  // -1 means that no entry has been chosen yet after a new search.
  EXPECT_EQ(controller_.PlayIndex(), -1);
  ASSERT_TRUE(WaitForPage(wbMain_));
  EXPECT_FALSE(Record("LIST0").empty());
  EXPECT_EQ(Record("SEARCHKEY"), "love");
  EXPECT_EQ(Record("SCOUNT"), "3");
  const std::string& html = wbMain_.html[0];
  // The first 11 characters of the first suggestion are the song id, which the rendered page must
  // carry in a download link, with its ampersand written as &amp;.
  EXPECT_NE(html.find("xmd:ACTION=Download&amp;ID=" + Record("Suggest0").substr(0, 11)),
            std::string::npos);
  EXPECT_NE(html.find("ShowDIcon"), std::string::npos);
}

// Both an empty box and the language's placeholder text count as no keyword: each raises error
// 1014 and nothing navigates.
TEST_F(SearchControllerTest, EmptyKeywordOrPlaceholderAsksForOne) {
  for (const std::string& text :
       std::vector<std::string>{"", engine_.GetLangText(langkey::BLANKKEYWORD_TEXT)}) {
    form_.keyword = text;
    controller_.btnSearchNowClick();
  }
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[0].text, engine_.GetLangText(langkey::ERRORMSG_1014));
  EXPECT_TRUE(wbMain_.navigations.empty());
}

TEST_F(SearchControllerTest, AdvancedSearchComposesTheKeyword) {
  controller_.btnAdvSearchClick();
  // With no advanced field filled in, the click gives error 1015 and starts no search.
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, engine_.GetLangText(langkey::ERRORMSG_1015));
  form_.advanced = {"", "", "", 3, "remix edition"};
  controller_.btnAdvSearchClick();
  EXPECT_EQ(controller_.CurrentKeyword(), "remix edition ");
  EXPECT_EQ(form_.keyword, "ADVANCE SEARCH: remix edition ");
  ASSERT_TRUE(WaitForPage(wbMain_));
  // Searching again from the box drops the prefix and keeps the trailing blank.
  controller_.btnSearchNowClick();
  // The box shows the composed keyword without the "ADVANCE SEARCH: " prefix.
  EXPECT_EQ(form_.keyword, "remix edition ");
  EXPECT_EQ(controller_.CurrentKeyword(), "remix edition ");
}

TEST_F(SearchControllerTest, EveryKindOfServiceAnswer) {
  controller_.StartSearch("news", 1);
  // The first navigation is the loading page and the second is the site's info page.
  ASSERT_TRUE(WaitFor([&] { return wbMain_.navigations.size() == 2; }));
  EXPECT_EQ(wbMain_.navigations[1], site_.Base() + "/info/news.html");

  controller_.StartSearch("direct hits", 1);
  ASSERT_TRUE(WaitForPage(wbMain_));
  EXPECT_FALSE(Record("LIST0").empty());
  EXPECT_TRUE(Record("SearchKeyURL").empty());

  controller_.StartSearch("new layout", 1);
  ASSERT_TRUE(WaitForPage(wbMain_, 2));
  EXPECT_FALSE(Record("Pattern.list").empty());
  EXPECT_FALSE(Record("LIST19").empty());
}

TEST_F(SearchControllerTest, PageCommandsFlipSearchAndPreview) {
  controller_.StartSearch("a", 1);
  ASSERT_TRUE(WaitForPage(wbMain_));
  // xmd: commands that the controller takes return true; the last two calls show that other
  // addresses return false.
  EXPECT_TRUE(controller_.wbMainBeforeNavigate2("xmd:ACTION=FlipPage&PAGE=2"));
  ASSERT_TRUE(WaitForPage(wbMain_, 2));
  EXPECT_EQ(Record("CURRENT_PAGE"), "2");

  EXPECT_TRUE(controller_.wbMainBeforeNavigate2("xmd:ACTION=Search&KEYWORD=midnight"));
  EXPECT_EQ(form_.keyword, "midnight");
  ASSERT_TRUE(WaitForPage(wbMain_, 3));
  EXPECT_EQ(Record("SEARCHKEY"), "midnight");

  const std::string id = Record("LIST0");
  EXPECT_TRUE(
      controller_.wbMainBeforeNavigate2("XMD:action=play&id=" + id + "&TITLE=A+%2526+B&pid=3"));
  EXPECT_EQ(controller_.PlayIndex(), 3);
  EXPECT_EQ(wbMain_.scripts.back(), "ShowIcon(3);");
  // The player gets a stop, the title and a wait before the stream address, in that order.
  ASSERT_TRUE(WaitFor([&] { return player_.commands.size() == 4; }));
  EXPECT_EQ(player_.commands[0], "Stop,");
  EXPECT_EQ(player_.commands[1], "Title,A & B");
  EXPECT_EQ(player_.commands[2], "Wait,");
  // The address the player gets is a stream the site serves.
  const std::string play = player_.commands[3];
  ASSERT_TRUE(StartsWithText(play, "Play," + site_.Base() + "/get_video?video_id=" + id + "&t="));
  httplib::Client client(site_.Base());
  // Removing "Play," and the site's base leaves the path and query, which must fetch the stream.
  auto stream = client.Get(play.substr(5 + site_.Base().size()).c_str());
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->status, 200);

  EXPECT_FALSE(controller_.wbMainBeforeNavigate2("http://example.invalid/"));
  EXPECT_FALSE(controller_.wbMainBeforeNavigate2("xmd:ACTION=Nothing"));
}

TEST_F(SearchControllerTest, PlayByIndexStepsThroughTheEntries) {
  controller_.StartSearch("love", 1);
  ASSERT_TRUE(WaitForPage(wbMain_));
  controller_.PlayByIndex(0, false);
  EXPECT_EQ(controller_.PlayIndex(), 0);
  EXPECT_EQ(controller_.CurrentUrlInfo().Id, Record("Suggest0").substr(0, 11));
  const int last = std::stoi(Record("VCOUNT")) - 1;
  controller_.PlayByIndex(last, true);
  EXPECT_LE(controller_.PlayIndex(), last);
  const int before = controller_.PlayIndex();
  // An index past the last entry leaves the play index as it was.
  controller_.PlayByIndex(last + 1, false);  // outside: nothing
  EXPECT_EQ(controller_.PlayIndex(), before);
}

TEST_F(SearchControllerTest, DownloadCommandGoesToBeginDownload) {
  // The recording dialog cancels, so no download starts, but the songs it was given are still
  // recorded.
  views_.prepareDownload.cancel = true;
  const std::vector<TUrlInfo>& downloads = views_.prepareDownload.songs;
  std::vector<BeginDownloadOutcome> outcomes;
  const Subscription begun = controller_.OnDownloadBegun.Subscribe(
      [&](const BeginDownloadResult& result) { outcomes.push_back(result.outcome); });
  EXPECT_TRUE(controller_.wbMainBeforeNavigate2(
      "xmd:ACTION=Download&ID=abc&TITLE=Rock+%2526amp%253B+Roll&LONG=225&PID=4"));
  EXPECT_EQ(outcomes, std::vector{BeginDownloadOutcome::kCancelled});
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].Id, "abc");
  EXPECT_EQ(downloads[0].Title, "Rock & Roll");
  EXPECT_EQ(downloads[0].Long, 225);
  EXPECT_EQ(downloads[0].PId, 4);
}

TEST_F(SearchControllerTest, CategoriesLeadToKeywordPages) {
  // Before any list came a category command is ignored.
  EXPECT_TRUE(controller_.wbMainBeforeNavigate2("xmd:ACTION=Categories&CATEGORYID=0"));
  EXPECT_TRUE(wbCategory_.navigations.empty());

  controller_.RequestCategoryList();
  EXPECT_TRUE(controller_.CategoryListRequested());
  ASSERT_TRUE(WaitForPage(wbCategory_));
  EXPECT_NE(wbCategory_.html[0].find("CATEGORYID="), std::string::npos);

  EXPECT_TRUE(
      controller_.wbMainBeforeNavigate2("xmd:ACTION=Categories&CATEGORYID=1&CATEGORYPAGE=2"));
  ASSERT_TRUE(WaitForPage(wbCategory_, 2));
  EXPECT_EQ(engine_.Search().CategoryId(), 1);
  EXPECT_EQ(engine_.Search().CategoryPage(), 2);
  EXPECT_EQ(engine_.Search().CategoryList()->Value("KEYWORD_COUNT"), "20");
  EXPECT_NE(wbCategory_.html[1].find("xmd:ACTION=Search&KEYWORD="), std::string::npos);

  // This action shows the category pane again, which is a third render.
  EXPECT_TRUE(controller_.wbMainBeforeNavigate2("xmd:ACTION=Category"));
  ASSERT_TRUE(WaitForPage(wbCategory_, 3));
}

// The latest search wins: a result page still coming for an earlier search is dropped, whatever
// the new search's answer asks for. The earlier page comes late from a server of its own.
TEST_F(SearchControllerTest, ANewSearchDropsTheResultPageOfTheLastOne) {
  // The real result page for an earlier search, which the late server sends only after 1.5 s.
  const auto midnight = httplib::Client(site_.Base()).Get("/results?search_query=midnight&page=1");
  ASSERT_TRUE(midnight);
  test::ScriptedHttpServer late;
  late.Serve("/results", {.body = midnight->body, .delay = 1500ms});
  struct Case {
    const char* keyword;
    bool rendered;  // the new search renders a page; else it shows one by address
  };
  for (const Case& c : {Case{"love", true}, Case{"news", false}}) {
    SCOPED_TRACE(c.keyword);
    wbMain_.html.clear();
    wbMain_.navigations.clear();
    // This starts the earlier search's result page, still coming from the late server, before the
    // new search begins.
    engine_.Search().HandleSearchResponse("SearchKeyURL=" + late.Url("/results?search_query=x"));
    controller_.StartSearch(c.keyword, 1);
    ASSERT_TRUE(WaitFor(
        [&] { return c.rendered ? !wbMain_.html.empty() : wbMain_.navigations.size() == 2; }));
    // The loop runs past the 1.5 s delay, so a late page that was not dropped would show up as an
    // extra render.
    loop_.RunUntil([] { return false; }, 2500ms);  // long enough for the late page to come
    EXPECT_EQ(wbMain_.html.size(), c.rendered ? 1u : 0u);
    // "news" shows the loading page and then the info page by address, and renders nothing.
    EXPECT_EQ(wbMain_.navigations.size(), c.rendered ? 1u : 2u);
    if (c.rendered) {
      EXPECT_EQ(Record("SEARCHKEY"), c.keyword);
    }
  }
}

// A page to show in place of results comes from another machine: only a web page is shown.
TEST_F(SearchControllerTest, ARedirectThatIsNoWebPageIsNotFollowed) {
  for (const std::string address : {"file:///etc/passwd", "javascript:alert(1)",
                                    "xmd:ACTION=Search&KEYWORD=x", "ftp://127.0.0.1/"}) {
    SCOPED_TRACE(address);
    wbMain_.navigations.clear();
    // The same answer holds a valid result address, but the bad redirect ends the search in the
    // failure page.
    engine_.Search().HandleSearchResponse(
        "RedirectURL=" + address + "\nSearchKeyURL=" + site_.Base() + "/results?search_query=love");
    ASSERT_EQ(wbMain_.navigations.size(), 1u);
    EXPECT_NE(wbMain_.navigations[0].find("loading.html#failed="), std::string::npos)
        << wbMain_.navigations[0];
  }
  // None of these answers led to a result page being fetched and rendered.
  EXPECT_TRUE(wbMain_.html.empty());
}

// Blanks in a language name, in a result page address or in a keyword: every request reaches
// the site whole and the values arrive as they were.
TEST_F(SearchControllerTest, BlanksInServiceValuesKeepTheAddressesValid) {
  engine_.SetLanguage("Chinese Simplified");
  controller_.StartSearch("love", 1);
  ASSERT_TRUE(WaitForPage(wbMain_));
  // The blank in the language name reaches the site as %20.
  EXPECT_TRUE(site_.WaitForLog("LANG=Chinese%20Simplified"));

  // A blank inside the result page address must still reach the site, and the keyword comes back
  // as "love songs".
  engine_.Search().HandleSearchResponse("SearchKeyURL=" + site_.Base() +
                                        "/results?search_query=love songs");
  ASSERT_TRUE(WaitForPage(wbMain_, 2));
  EXPECT_EQ(Record("SEARCHKEY"), "love songs");
}

// The search against a site of the test's own.
struct OwnSiteSearch {
  explicit OwnSiteSearch(const std::string& site) {
    EXPECT_TRUE(LoadSiteConstants(settings, site));
  }

  test::TempDir dir;
  TSettings settings{{TUNEVALE_DATA_DIR, dir.Path("user"), dir.Path("common")}};
  test::RecordingMessageBoxView boxes;
  EventLoop loop;
  TfrmEngineWnd engine{settings, boxes, loop};
  test::RecordingMainFormViews views;
  // The same declaration order as in the fixture applies: controller comes last.
  const test::RecordingBrowserView& wbMain = views.wbMain;
  MainFormController controller{engine, views.Views(), loop};
};

TEST(SearchControllerFaults, AFailingServiceEndsInTheFailurePage) {
  // Every search request to this site fails with status 500.
  test::SiteProcess site({"--fault", "search=500"});
  OwnSiteSearch search(site.Base());
  search.controller.StartSearch("love", 1);
  // A few attempts with growing pauses, then the loading page shows the failure.
  ASSERT_TRUE(search.loop.RunUntil([&] { return search.wbMain.navigations.size() == 2; }, 30s));
  EXPECT_NE(search.wbMain.navigations[1].find("loading.html#failed="), std::string::npos);
  // The site's log shows that the search request reached it.
  EXPECT_TRUE(site.WaitForLog("GET /search"));
}

// A yt-dlp service without its program: the failure notice says so in the window's language,
// with how to install it.
TEST(SearchControllerFaults, AYtDlpServicesFailureIsSaidInTheLanguage) {
  const std::string program = "/nonexistent/no-yt-dlp";
  // The path does not exist, so the service cannot run the program.
  test::SiteProcess service({"--source", "yt-dlp", "--yt-dlp", program});
  OwnSiteSearch search(service.Base());
  const auto& navigations = search.wbMain.navigations;
  for (const auto& [language, said] :
       {std::pair{"English", "is not installed (or “" + program + "” cannot be run)"},
        std::pair{"German", "ist nicht installiert (oder „" + program + "“ lässt sich"}}) {
    search.engine.SetLanguage(language);
    // Navigations pile up across languages, and each search adds the loading page and then the
    // failure page.
    const size_t before = navigations.size();
    search.controller.StartSearch("love", 1);
    ASSERT_TRUE(search.loop.RunUntil([&] { return navigations.size() == before + 2; }, 30s));
    // Reads the failure reason out of the loading page's address; an empty result means the
    // address is not a failure page.
    const auto reason = EngineSearch::LoadingFailure(navigations.back());
    ASSERT_TRUE(reason.has_value()) << navigations.back();
    EXPECT_NE(reason->find(said), std::string::npos) << *reason;
    EXPECT_NE(reason->find("sudo apt install yt-dlp"), std::string::npos) << *reason;
  }
}

}  // namespace
}  // namespace tunevale
