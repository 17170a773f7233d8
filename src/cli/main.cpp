#include <cstdio>
#include <string>
#include <vector>

#include "app/program_folders.h"
#include "app/site_constants.h"
#include "config/settings.h"
#include "queue_command.h"

using namespace tunevale;

namespace {

constexpr const char* kUsage =
    "Usage: tunevale-cli COMMAND [options]\n"
    "\n"
    "Tunevale without a window.\n"
    "\n"
    "Options:\n"
    "  --site URL       use the services of a stand-in site (tunevale-site) at URL; the\n"
    "                   environment variable TUNEVALE_SITE does the same\n"
    "\n"
    "Commands:\n"
    "  queue [--json]   list the saved download queue: index, state, length, title and\n"
    "                   where the file goes (with --json: an array of objects with index,\n"
    "                   state, title, savePath, seconds and url)\n"
    "  --version        print the version of Tunevale\n"
    "  --help           show this text\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string site = TakeSiteOption(args);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  TSettings settings(DefaultSettingsFolders());
  if (!site.empty()) {
    if (const Status loaded = LoadSiteConstants(settings, site); !loaded) {
      std::fprintf(stderr, "tunevale-cli: cannot use the site %s: %s\n", site.c_str(),
                   loaded.error.c_str());
      return 1;
    }
  }
  if (args[0] == "--version") {
    std::printf("%s\n", settings.AppVer().c_str());
    return 0;
  }
  if (args[0] == "queue") {
    return RunQueueCommand(std::vector<std::string>(args.begin() + 1, args.end()), settings);
  }
  std::fprintf(stderr, "tunevale-cli: unknown argument '%s'\n\n%s", args[0].c_str(), kUsage);
  return 2;
}
