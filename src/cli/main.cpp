/*
 * Entry point of tunevale-cli. It reads the site option and answers --help and --version. It then
 * sends the search, download and queue commands to their handlers. Settings come from the default
 * folders. A site from --site is loaded into them before any command runs, --version included.
 * Only commands that change the saved queue take the queue lock here, and download takes its own
 * lock inside its handler.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_folders.h"
#include "app/site_constants.h"
#include "config/settings.h"
#include "download_command.h"
#include "queue_command.h"
#include "queue_lock.h"
#include "search_command.h"

using namespace tunevale;

namespace {

// The usage text is split around kDownloadSynopsis, so the help text and the download command's
// own usage print the same synopsis.
constexpr const char* kUsageStart =
    "Usage: tunevale-cli COMMAND [options]\n"
    "\n"
    "Tunevale without a window.\n"
    "\n"
    "Options:\n"
    "  --site URL       use the services of a stand-in site (tunevale-site) at URL; the\n"
    "                   environment variable TUNEVALE_SITE does the same. Without it, the\n"
    "                   tunevale-site beside the program serves through yt-dlp, shared by\n"
    "                   this user's programs\n"
    "\n"
    "Commands:\n"
    "  search [--page N] [--json] KEYWORDS...\n"
    "                   search and list the result page's entries: entry number, video id,\n"
    "                   length and title (with --json: an array of objects with entry, id,\n"
    "                   title, seconds, runtime, popularity and suggested)\n"
    "  ";
constexpr const char* kUsageEnd =
    "                   queue songs (by video id, or by entry number of a search's result\n"
    "                   page, as search lists them; each keyword is searched once),\n"
    "                   download, convert and tag them; prints the path of every finished\n"
    "                   file; exit status 0 only when all were made. A song whose earlier\n"
    "                   task has ended takes that task's place in the queue. --jobs:\n"
    "                   downloads at once; --convert-jobs: conversions at once (0: one per\n"
    "                   processor core)\n"
    "  queue [--json]   list the saved download queue as the next start takes it up: index,\n"
    "                   state, length, title, where the file goes and why its last try\n"
    "                   failed (with --json: an array of objects with index, state, title,\n"
    "                   savePath, seconds, url and failReason)\n"
    "  queue --run      run the saved download queue to its end; its unfinished tasks go on\n"
    "                   even when the window is told to drop them at its start\n"
    "  queue --clear-finished\n"
    "                   remove the finished tasks from the saved queue\n"
    "  queue --remove N remove task N (its index in the listing) from the saved queue\n"
    "  --version        print the version of Tunevale\n"
    "  --help           show this text\n"
    "\n"
    "One process runs the download queue at a time. While the Tunevale window runs,\n"
    "download hands its songs to the window's queue, which makes the files, and queue --run\n"
    "is refused; while another tunevale-cli runs the queue, these commands wait for it.\n";
const std::string kUsage = std::string(kUsageStart) + kDownloadSynopsis + kUsageEnd;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // TakeSiteOption reads the site option before the first remaining argument is taken as the
  // command.
  const std::string site = TakeSiteOption(args);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    // With no arguments, usage goes to standard error with exit 2. An explicit --help or -h prints
    // to standard output and exits 0.
    std::fputs(kUsage.c_str(), args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  TSettings settings(DefaultSettingsFolders());
  if (!site.empty()) {
    // A site that cannot be loaded ends the program with 1 before any command runs.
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
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Listing reads the saved list; anything else changes it, and only one process may.
  const bool listing = rest.empty() || rest == std::vector<std::string>{"--json"};
  if (args[0] == "queue" && !listing) {
    const QueueLock queue = TakeQueueLock(settings);
    // A lock that was not created means either an error or a running window; both are reported
    // with exit 1.
    if (!queue.lock.Created()) return ReportUnusableQueue(queue);
    // The lock object lives until this function returns, so it is held while the queue runs or is
    // edited.
    if (rest == std::vector<std::string>{"--run"}) return RunQueueToEnd(settings);
    return RunQueueCommand(rest, settings);
  }
  if (args[0] == "queue") return RunQueueCommand(rest, settings);
  if (args[0] == "search") return RunSearchCommand(rest, settings);
  if (args[0] == "download") return RunDownloadCommand(rest, settings);
  std::fprintf(stderr, "tunevale-cli: unknown argument '%s'\n\n%s", args[0].c_str(),
               kUsage.c_str());
  return 2;
}
