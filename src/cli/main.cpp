#include <cstdio>
#include <string>
#include <vector>

#include "app/program_folders.h"
#include "config/settings.h"

using namespace tunevale;

namespace {

constexpr const char* kUsage =
    "Usage: tunevale-cli [--help] [--version]\n"
    "\n"
    "Tunevale without a window.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   print the version of Tunevale\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    const TSettings settings(DefaultSettingsFolders());
    std::printf("%s\n", settings.AppVer().c_str());
    return 0;
  }
  std::fprintf(stderr, "tunevale-cli: unknown argument '%s'\n\n%s", args[0].c_str(), kUsage);
  return 2;
}
