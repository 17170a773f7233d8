/*
 * Starts programs with posix_spawnp from an argument vector and handles their ends in three ways.
 * A started program can be left to a background reaper, run to its end while both output streams
 * are collected under a deadline, or started detached while its first lines are read. Spawn is the
 * shared start: the collecting paths hand the child pipe ends, close their own copies, and on
 * time-out kill the child's whole process group. ShellOpenFile and OpenUrlInBrowser build argument
 * vectors for xdg-open or $BROWSER and start them the same way.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/program_files.h"
#include "util/paths.h"
#include "util/text.h"

// The current environment, handed unchanged to every child.
extern char** environ;

namespace tunevale {

namespace {

// The write ends of a collected child's standard output and error.
struct OutputPipes {
  int out;
  int err;
};

// With pipes, the child reads /dev/null, writes into them and leads a process group of its
// own, so that a time-out ends everything it started; a session of its own keeps it out of
// the terminal's reach too. Nothing, with errno set, when it cannot be run.
std::optional<pid_t> Spawn(const std::vector<std::string>& argv, const std::string& workingDir,
                           const OutputPipes* pipes = nullptr, bool ownSession = false) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  std::vector<char*> args;
  // The pointers point into argv's strings, so argv must outlive the spawn call; the const_cast
  // only fits the exec-style signature.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (pipes) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 onto 1 and 2 clears close-on-exec on the copies, so the child keeps them although the
    // pipes are made with O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, pipes->out, 1);
    posix_spawn_file_actions_adddup2(&actions, pipes->err, 2);
    posix_spawnattr_setflags(&attributes, ownSession ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child lead a new group whose id is its pid, which kill(-pid) reaches.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  // Every descriptor from 3 up is closed in the child, whatever flags it carries.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // posix_spawnp returns its error instead of setting errno, so it is copied for callers.
    errno = error;
    return std::nullopt;
  }
  return pid;
}

// Reads both pipes until they close or the deadline passes; false on the deadline.
bool Collect(int out, int err, std::chrono::steady_clock::time_point deadline, size_t maxBytes,
             ProgramOutput& output) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[2] = {&output.out, &output.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    // Only slots with events are read; a closed slot has fd -1, which poll skips.
    for (int i = 0; i < 2 && ready > 0; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        // Output past maxBytes is still read but dropped, so a child never blocks on a full pipe;
        // e.g. maxBytes 100 with 90 held and 30 read appends 10.
        into[i]->append(buffer, std::min(static_cast<size_t>(got),
                                         maxBytes - std::min(maxBytes, into[i]->size())));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// A child nobody waits for would stay a zombie until we exit.
void ReapInBackground(pid_t pid) {
  // The detached thread blocks in waitpid until the child ends and collects its status.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

// Both placeholders in one pass, so that a "%1" inside the address stays as it is.
std::string FillAddress(const std::string& word, const std::string& url) {
  std::string filled;
  for (size_t i = 0; i < word.size();) {
    // Example: "--app=%s" with the address "x%1y" gives "--app=x%1y", because the inserted address
    // is never scanned again.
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
      // Polled every 10 ms; a child still running at the deadline is left to the background
      // reaper, and the call still returns true.
      if (::waitpid(*pid, nullptr, WNOHANG) == *pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ReapInBackground(*pid);
  return true;
}

ProgramOutput RunProgramCollecting(const std::vector<std::string>& argv,
                                   std::chrono::milliseconds timeout, size_t maxBytes) {
  ProgramOutput output;
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return output;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return output;
  }
  const OutputPipes pipes{out[1], err[1]};
  // The parent's write ends are closed right after, or the read ends would never report end of
  // stream.
  const auto pid = Spawn(argv, std::string(), &pipes);
  ::close(out[1]);
  ::close(err[1]);
  if (pid) {
    output.started = true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // A program may close its output and go on running.
    bool ended = Collect(out[0], err[0], deadline, maxBytes, output);
    // Both streams closed in time, but the child may run on, so it is polled every 5 ms until it
    // exits or the deadline passes.
    while (ended && ::waitpid(*pid, &status, WNOHANG) == 0) {
      ended = std::chrono::steady_clock::now() < deadline;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On time-out the negative pid sends SIGKILL to the child's whole process group, which is then
    // waited for.
    if (!ended) {
      output.timedOut = true;
      ::kill(-*pid, SIGKILL);
      while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    // A child killed here or ended by a signal keeps exitCode -1.
    if (!output.timedOut && WIFEXITED(status)) output.exitCode = WEXITSTATUS(status);
  }
  ::close(out[0]);
  ::close(err[0]);
  return output;
}

DetachedStart StartDetachedProgram(const std::vector<std::string>& argv,
                                   const std::string& errorFile, size_t lineCount,
                                   std::chrono::milliseconds timeout) {
  DetachedStart start;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    start.error = errno;
    return start;
  }
  // O_NOFOLLOW refuses a link at that name; when the file cannot be opened, standard error goes to
  // /dev/null.
  int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (err < 0) err = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const OutputPipes pipes{out[1], err};
  const auto pid = Spawn(argv, std::string(), &pipes, true);
  start.error = pid ? 0 : errno;
  ::close(out[1]);
  ::close(err);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string printed;
  const auto linesIn = [&] {
    return static_cast<size_t>(std::count(printed.begin(), printed.end(), '\n'));
  };
  // Reading stops at lineCount newlines, end of output, a read error or the deadline; lineCount 0
  // returns at once.
  while (pid && linesIn() < lineCount) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{out[0], POLLIN, 0};
    if (left.count() <= 0) break;
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
    if (got > 0) printed.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  if (!pid) return start;
  if (linesIn() >= lineCount) {
    start.pid = *pid;
    // One read may bring more than lineCount lines; resize keeps only the first ones.
    SplitString(printed, '\n', start.lines);
    start.lines.resize(lineCount);
    // The program keeps running, so it is reaped in the background when it ends.
    ReapInBackground(*pid);
    return start;
  }
  // Ended, or closed its output and went on: waited for until the time is up.
  int status = 0;
  while (::waitpid(*pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      start.timedOut = true;
      ::kill(-*pid, SIGKILL);
      while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!start.timedOut && WIFEXITED(status)) start.exitCode = WEXITSTATUS(status);
  return start;
}

bool ShellOpenFile(const std::string& file) {
  const std::string path = ResolvePathFrom(GetAppFolder(), file);
  const auto pid = Spawn({"xdg-open", path}, ExtractFilePath(path));
  if (!pid) return false;
  ReapInBackground(*pid);
  return true;
}

bool OpenUrlInBrowser(const std::string& url) {
  // Either way the address travels inside a single argument, so spaces in it cannot split it.
  if (url.empty() || url.front() == '-') return false;
  std::vector<std::string> argv;
  const char* browser = std::getenv("BROWSER");
  if (browser && *browser) {
    // $BROWSER may list alternatives separated by ":"; the first one is used.
    std::string command(browser);
    // Example: "browser -new-tab %s:other" gives browser, -new-tab and the address.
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
  // Started without waiting; the reaper thread collects it.
  return RunProgram(argv, false, 0);
}

}  // namespace tunevale
