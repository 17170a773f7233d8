#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/program_files.h"
#include "util/paths.h"
#include "util/text.h"

extern char** environ;

namespace tunevale {

namespace {

std::optional<pid_t> Spawn(const std::vector<std::string>& argv, const std::string& workingDir) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::nullopt;
  return pid;
}

// A child nobody waits for would stay a zombie until we exit.
void ReapInBackground(pid_t pid) {
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

// Both placeholders in one pass, so that a "%1" inside the address stays as it is.
std::string FillAddress(const std::string& word, const std::string& url) {
  std::string filled;
  for (size_t i = 0; i < word.size();) {
    if (word.compare(i, 2, "%s") == 0 || word.compare(i, 2, "%1") == 0) {
      filled += url;
      i += 2;
    } else {
      filled += word[i++];
    }
  }
  return filled;
}

}  // namespace

bool RunProgram(const std::vector<std::string>& argv, bool wait, int timeoutMs) {
  const auto pid = Spawn(argv, std::string());
  if (!pid) return false;
  if (wait) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(*pid, nullptr, WNOHANG) == *pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ReapInBackground(*pid);
  return true;
}

bool ShellOpenFile(const std::string& file) {
  const std::string path = ResolvePathFrom(GetAppFolder(), file);
  const auto pid = Spawn({"xdg-open", path}, ExtractFilePath(path));
  if (!pid) return false;
  ReapInBackground(*pid);
  return true;
}

bool OpenUrlInBrowser(const std::string& url) {
  if (url.empty() || url.front() == '-') return false;
  std::vector<std::string> argv;
  const char* browser = std::getenv("BROWSER");
  if (browser && *browser) {
    // $BROWSER may list alternatives separated by ":"; the first one is used.
    std::string command(browser);
    command = command.substr(0, command.find(':'));
    bool placed = false;
    std::vector<std::string> words;
    SplitString(command, ' ', words);
    for (std::string& word : words) {
      if (word.empty()) continue;
      if (word.find("%s") != std::string::npos || word.find("%1") != std::string::npos) {
        word = FillAddress(word, url);
        placed = true;
      }
      argv.push_back(std::move(word));
    }
    if (!placed) argv.push_back(url);
  } else {
    argv = {"xdg-open", url};
  }
  return RunProgram(argv, false, 0);
}

}  // namespace tunevale
