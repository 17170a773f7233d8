/*
 * Runs a program through posix_spawnp with its stdout and stderr each sent into a pipe. Two reader
 * threads copy the pipes into strings under mutex_: stdout into both stdout_ and output_, stderr
 * into output_ only. Wait reaps the child by polling and caches its status, which Running and
 * Signal consult. The destructor kills a child still running, then sets stopping_ so the readers
 * end and can be joined. RunToEnd chains these calls for a program run to completion.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

// The POSIX process environment, which MergedEnvironment copies.
extern char** environ;

namespace tunevale::test {

namespace {

// Keeps each current variable not named in env, then adds env's non-empty entries. For
// {"HOME":"/t","X":""} the current HOME and X are dropped, HOME=/t is added and X is left unset.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string line = *entry;
    // An entry without '=' is treated as a name only, since substr with npos keeps the whole line.
    if (!env.count(line.substr(0, line.find('=')))) merged.push_back(line);
  }
  for (const auto& [name, value] : env) {
    if (!value.empty()) merged.push_back(name + "=" + value);
  }
  return merged;
}

// The pointers point into the strings' own buffers, null-terminated as posix_spawn needs. They
// stay valid only while texts lives unchanged, so the constructor keeps args and envs alive
// through the spawn.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env) {
  int out[2];
  int err[2];
  // O_CLOEXEC keeps the raw pipe ends out of the child; the copies dup2 places on 1 and 2 lose the
  // flag and survive the exec.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = MergedEnvironment(env);
  auto argPointers = CStrings(args);
  auto envPointers = CStrings(envs);
  // posix_spawnp looks args[0] up in PATH and returns an error number instead of setting errno,
  // hence strerror(error).
  const int error = ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argPointers.data(),
                                   envPointers.data());
  // After this the parent closes its write ends, so a reader sees end of file once the child and
  // any descendants close theirs.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (error != 0) {
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
  }
  // The threads capture this, so the destructor must join them before any member goes away.
  outReader_ = std::thread([this, fd = out[0]] { Collect(fd, stdout_); });
  errReader_ = std::thread([this, fd = err[0]] { Collect(fd, output_); });
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    ::kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(10));
  }
  stopping_ = true;
  if (outReader_.joinable()) outReader_.join();
  if (errReader_.joinable()) errReader_.join();
}

void ChildProcess::Collect(int fd, std::string& into) {
  char buffer[4096];
  // Polls so that the end of the test stops it even when a grandchild keeps the pipe open.
  while (!stopping_) {
    pollfd entry{fd, POLLIN, 0};
    // The 50 ms poll timeout bounds how long a reader takes to notice stopping_; a timeout or a
    // poll error loops again.
    if (::poll(&entry, 1, 50) <= 0) continue;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero is end of file; any read error other than EINTR also ends the reader.
    if (got <= 0) break;
    std::lock_guard lock(mutex_);
    into.append(buffer, static_cast<size_t>(got));
    // stdout chunks also go into output_, so output_ holds both streams in the order the chunks
    // were read.
    if (&into == &stdout_) output_.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  // Reaches 2 once both readers have ended, which WaitForStreamsClosed polls for.
  ++closedStreams_;
}

bool ChildProcess::WaitForStreamsClosed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (closedStreams_ == 2) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    // The status is cached because a reaped pid cannot be waited for again. A zero timeout makes a
    // single check.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Ended by a signal, such as the destructor's SIGKILL, gives no exit code.
  if (!WIFEXITED(*status_)) return std::nullopt;
  return WEXITSTATUS(*status_);
}

bool ChildProcess::Running() {
  if (status_) return false;
  Wait(std::chrono::milliseconds(0));
  return !status_;
}

void ChildProcess::Signal(int signal) {
  // No signal once reaped, since the pid may then belong to another process.
  if (!status_) ::kill(pid_, signal);
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (Output().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ChildProcess::Output() {
  std::lock_guard lock(mutex_);
  return output_;
}

std::string ChildProcess::Stdout() {
  std::lock_guard lock(mutex_);
  return stdout_;
}

std::string ChildProcess::FirstStdoutLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::string text = Stdout();
    // Gives an empty string if no full line arrived by the deadline, even when partial text has.
    if (const size_t end = text.find('\n'); end != std::string::npos) return text.substr(0, end);
    if (std::chrono::steady_clock::now() >= deadline) return std::string();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

RunResult RunToEnd(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env,
                   std::chrono::milliseconds timeout) {
  ChildProcess child(argv, env);
  RunResult result;
  // -1 stands for a time-out or a signal; a child still running is killed by the destructor on
  // return.
  result.exitCode = child.Wait(timeout).value_or(-1);
  // Gives the readers up to two seconds to drain output written just before the exit; the result
  // is ignored.
  child.WaitForStreamsClosed(std::chrono::seconds(2));
  result.stdoutText = child.Stdout();
  result.output = child.Output();
  return result;
}

}  // namespace tunevale::test
