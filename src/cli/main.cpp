#include <cstdio>
#include <string>
#include <vector>

#include "app/program_folders.h"
#include "config/settings.h"
#include "queue_command.h"

using namespace tunevale;

namespace {

constexpr const char* kUsage =
    "Usage: tunevale-cli COMMAND [options]\n"
    "\n"
    "Tunevale without a window.\n"
    "\n"
    "Commands:\n"
    "  queue [--json]   list the saved download queue: index, state, length, title and\n"
    "                   where the file goes (with --json: an array of objects with index,\n"
    "                   state, title, savePath, seconds and url)\n"
    "  --version        print the version of Tunevale\n"
    "  --help           show this text\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const TSettings settings(DefaultSettingsFolders());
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
