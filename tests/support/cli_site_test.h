#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/site_process.h"
#include "support/temp_dir.h"

namespace tunevale::test {

// Where a copy of the program in the folder looks for its media module: placed as the built
// module is to the built program.
inline std::filesystem::path MediaModuleOfCopy(const std::filesystem::path& folder) {
  const std::filesystem::path built = std::filesystem::path(TUNEVALE_CLI).parent_path();
  return folder / std::filesystem::path(TUNEVALE_MEDIA_MODULE).lexically_relative(built);
}

// The command-line program in a home of its own against a stand-in site.
class CliSiteTest : public testing::Test {
 protected:
  explicit CliSiteTest(std::vector<std::string> siteArgs = {}) : site_(std::move(siteArgs)) {}

  std::map<std::string, std::string> Env() const {
    // The instance lock of its own, too: tests run side by side.
    return {{"HOME", dir_.Path("home")},
            {"XDG_RUNTIME_DIR", dir_.Path()},
            {"XDG_DATA_HOME", dir_.Path("data")},
            {"XDG_CONFIG_HOME", dir_.Path("config")},
            {"TUNEVALE_COMMON_DATA_DIR", dir_.Path("machine")},
            {"TUNEVALE_SITE", site_.Base()}};
  }
  std::vector<std::string> Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), TUNEVALE_CLI);
    return args;
  }
  RunResult Run(const std::vector<std::string>& args) {
    return RunToEnd(Cli(args), Env(), std::chrono::seconds(120));
  }
  // Id and title of every entry of the site's first result page for everything.
  std::vector<std::pair<std::string, std::string>> Catalogue() {
    httplib::Client client(site_.Base());
    const std::string page = client.Get("/results?search_query=&page=1")->body;
    std::vector<std::pair<std::string, std::string>> songs;
    for (size_t at = page.find("track('VidVert');\">"); at != std::string::npos;
         at = page.find("track('VidVert');\">", at + 1)) {
      const size_t idAt = page.rfind("/watch?v=", at) + 9;
      const size_t titleAt = at + 19;
      songs.emplace_back(page.substr(idAt, 11),
                         page.substr(titleAt, page.find("</a>", titleAt) - titleAt));
    }
    return songs;
  }
  // The site's log lines of the song's stream requests, from that line of the log on; a line
  // ends with the asked range ("-> 206 bytes=N-") when there was one.
  std::vector<std::string> StreamRequests(const std::string& id, size_t fromLine = 0) {
    std::vector<std::string> lines;
    size_t line = 0;
    std::istringstream log(site_.Log());
    for (std::string text; std::getline(log, text); ++line) {
      if (line >= fromLine && text.starts_with("GET /get_video?") &&
          text.find("video_id=" + id) != std::string::npos) {
        lines.push_back(text);
      }
    }
    return lines;
  }
  // How many lines the site's log holds now.
  size_t LogLines() {
    const std::string log = site_.Log();
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
  }

  TempDir dir_;
  SiteProcess site_;
};

}  // namespace tunevale::test
