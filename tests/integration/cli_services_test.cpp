// The command-line program against a stand-in site where the settings and the service
// addresses meet: language names with blanks, a full disk, a shared settings folder closed to
// the user.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/site_constants.h"
#include "app/update_check.h"
#include "config/key_access.h"
#include "i18n/lang_keys.h"
#include "i18n/message_boxes.h"
#include "i18n/multi_lang.h"
#include "i18n/query_params.h"
#include "support/child_process.h"
#include "support/cli_site_test.h"
#include "support/media_tools.h"
#include "support/recording_message_box_view.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"
#include "util/text.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kSettingsNotSaved = "could not save its settings";
constexpr std::string_view kSharedFolderBox = "settings folder shared by all users";

class CliServicesTest : public testing::Test {
 protected:
  // The runtime folder a session has: without it the instance lock cannot be made.
  void SetUp() override { std::filesystem::create_directories(dir_.Path("run")); }
  std::map<std::string, std::string> Env() const {
    return {{"HOME", dir_.Path("home")},
            {"XDG_DATA_HOME", dir_.Path("data")},
            {"XDG_CONFIG_HOME", dir_.Path("config")},
            {"XDG_RUNTIME_DIR", dir_.Path("run")},
            {"TUNEVALE_COMMON_DATA_DIR", dir_.Path("machine")},
            {"TUNEVALE_SITE", site_.Base()}};
  }
  // The program, started through a shell that first sets limits, and through a launcher.
  test::RunResult Run(const std::vector<std::string>& args, const std::string& limits = "",
                      const std::string& launcher = "") {
    std::vector<std::string> argv{"sh", "-c", limits + " exec " + launcher + " \"$@\"", "sh",
                                  program_};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunToEnd(argv, Env(), 120s);
  }
  // The settings of the all-users scope, which a writable machine-wide folder gets.
  void StoreSettings(const std::string& lines) {
    test::WriteFile(dir_.Path("machine/tunevale/Setting.dat"), "[setting]\n" + lines + "\n");
  }
  // The site answered a request for the path whose parameters held the text.
  bool Requested(const std::string& path, const std::string& parameter) {
    for (const std::string& line : SplitLines(site_.Log())) {
      if (line.starts_with("GET " + path + "?") && line.find(parameter) != std::string::npos &&
          line.ends_with("-> 200")) {
        return true;
      }
    }
    return false;
  }
  std::string FirstSongId() {
    const auto page = httplib::Client(site_.Base()).Get("/results?search_query=&page=1");
    const size_t at = page ? page->body.find("/watch?v=") : std::string::npos;
    return at == std::string::npos ? std::string() : page->body.substr(at + 9, 11);
  }

  // A copy of the program with its data, and language files of the given names (the English
  // texts): the pages are named by language texts, so a language needs its file.
  void InstallWithLanguages(const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(TUNEVALE_CLI).parent_path();
    const std::string folder = dir_.Path("program");
    fs::create_directories(folder + "/langs");
    for (const char* data : {"const.dat", "res", "skins"}) {
      fs::create_symlink(built / data, folder + "/" + data);
    }
    const std::string english = test::ReadFile(built / "langs/English.lan");
    for (const std::string& name : names)
      test::WriteFile(folder + "/langs/" + name + ".lan", english);
    fs::copy_file(TUNEVALE_CLI, folder + "/tunevale-cli");
    const fs::path module = test::MediaModuleOfCopy(folder);
    fs::create_directories(module.parent_path());
    fs::create_symlink(TUNEVALE_MEDIA_MODULE, module);
    program_ = folder + "/tunevale-cli";
  }

  test::TempDir dir_;
  test::SiteProcess site_;
  std::string program_ = TUNEVALE_CLI;
};

// A language name with a blank (or a translator's name with letters beyond ASCII and
// parentheses) goes into every service request; each request must reach the site whole, with
// the name as it was. A search, a download and an update check.
TEST_F(CliServicesTest, LanguageNamesWithBlanksReachEveryService) {
  const std::vector<std::string> names{"Chinese Simplified", "Portugu\xC3\xAAs (Brasil)"};
  InstallWithLanguages(names);
  // The channel file where the shipped constants place it: <all-users folder>/<App.RegPath>.
  test::WriteFile(dir_.Path("machine/tunevale/CHL"), "web\n");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // As the site writes the value it received into its log, between other parameters.
    const std::string logged = "&LANG=" + httplib::detail::encode_query_param(name) + "&";
    StoreSettings("Language=" + name);
    const std::string music = dir_.Path("music");
    std::filesystem::remove_all(music);
    const test::RunResult run =
        Run({"download", "--to", music, "--search", "love", "--entry", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string file = Trim(run.stdoutText);
    EXPECT_TRUE(test::ProbeAudio(file)) << run.output;
    EXPECT_TRUE(Requested("/search", logged)) << site_.Log();
    EXPECT_TRUE(Requested("/search", "?CHL=776562&")) << "the channel \"web\"";
    EXPECT_TRUE(Requested("/client/download.php", logged)) << site_.Log();

    TSettings settings(
        SettingsFolders{dir_.Path("program"), dir_.Path("data"), dir_.Path("machine")});
    ASSERT_TRUE(settings.SelectSettingsScope(true));
    ASSERT_EQ(Read(settings, key::Language), name);
    ASSERT_TRUE(LoadSiteConstants(settings, site_.Base()));
    EventLoop loop;
    NetworkThread network(loop);
    MultiLang language{LangData(), LangData()};
    NameValueList skinTexts;
    test::RecordingMessageBoxView view;
    MessageBoxes boxes(settings, language, skinTexts, view);
    boxes.SetMainWindow([] { return std::string("Tunevale"); });
    const SystemIdentity system = CurrentSystemIdentity(settings);
    UpdateCheck check(settings, network, boxes, [&] { return BuildQueryParams(settings, system); });
    check.CheckForUpdate(true);
    ASSERT_TRUE(loop.RunUntil([&] { return !check.UpdateBusy(); }, 20s));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, langkey::MSGBOX_LastVersionAlready) << "not a failure";
    EXPECT_TRUE(Requested("/update/", logged)) << site_.Log();
  }
}

// A full disk, as a limit of 0 bytes on the files the program writes makes it: every settings
// write of the run fails, and the user reads about it once, on standard error.
TEST_F(CliServicesTest, SettingsThatCannotBeWrittenAreToldOnceOnStandardError) {
  StoreSettings("Language=English");
  const std::string id = FirstSongId();
  ASSERT_FALSE(id.empty());
  const test::RunResult run =
      Run({"download", "--to", dir_.Path("music"), "--id", id, "--title", "Full"},
          "trap '' XFSZ; ulimit -f 0;");
  EXPECT_NE(run.exitCode, 0) << "nothing can be made on a full disk";
  size_t told = 0;
  for (size_t at = run.output.find(kSettingsNotSaved); at != std::string::npos;
       at = run.output.find(kSettingsNotSaved, at + 1)) {
    ++told;
  }
  EXPECT_EQ(told, 1u) << run.output;
  const size_t lineStart = run.output.rfind('\n', run.output.find(kSettingsNotSaved)) + 1;
  const std::string line =
      run.output.substr(lineStart, run.output.find('\n', lineStart) - lineStart);
  EXPECT_NE(line.find("Setting.dat"), std::string::npos) << "one line, with the reason: " << line;
  EXPECT_EQ(run.stdoutText.find(kSettingsNotSaved), std::string::npos) << "not on stdout";
  EXPECT_EQ(test::ReadFile(dir_.Path("machine/tunevale/Setting.dat")),
            "[setting]\nLanguage=English\n")
      << "the file stays whole";
}

// The box about the shared settings folder is for a folder that is there but closed to the
// user; that no such folder can be made is the usual case and says nothing. Run as nobody, so
// that permissions count.
TEST_F(CliServicesTest, OnlyASharedFolderThatExistsButIsClosedIsTold) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user (nobody) needs root";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  struct Case {
    const char* what;
    bool sharedFolderExists;
  };
  for (const Case& c : {Case{"cannot be made", false}, Case{"exists, closed", true}}) {
    SCOPED_TRACE(c.what);
    for (const char* folder : {"home", "data", "config", "run", "machine"}) {
      std::filesystem::remove_all(dir_.Path(folder));
      std::filesystem::create_directories(dir_.Path(folder));
      // The machine-wide folder belongs to root; the rest to the user.
      if (std::string_view(folder) != "machine") {
        ASSERT_EQ(::chown(dir_.Path(folder).c_str(), kNobody, kNobody), 0);
      }
    }
    if (c.sharedFolderExists) std::filesystem::create_directories(dir_.Path("machine/tunevale"));
    const test::RunResult run =
        Run({"download", "--to", dir_.Path("home"), "--id", "nosuchvideo", "--title", "None"}, "",
            "setpriv --reuid=65534 --regid=65534 --clear-groups --");
    EXPECT_EQ(run.output.find("setpriv:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kSharedFolderBox) != std::string::npos, c.sharedFolderExists)
        << run.output;
    // Either way the settings live in the user's own folder from now on.
    EXPECT_EQ(test::ReadFile(dir_.Path("data/tunevale/UserFlag.ini")),
              "[Flag]\r\nAllUsers=0\r\n\r\n");
    EXPECT_TRUE(std::filesystem::exists(dir_.Path("data/tunevale/Setting.dat")));
  }
}

}  // namespace
}  // namespace tunevale
