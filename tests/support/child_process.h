#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tunevale::test {

// A program run by a test, with its output collected. Killed if still running at the end.
class ChildProcess {
 public:
  // env: variables to set on top of ours; an empty value unsets the variable.
  ChildProcess(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit code once the process ended within the time; nothing on time-out or a signal.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();
  void Signal(int signal);

  // Waits until the collected output (stdout and stderr) holds the text.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
  std::string Output();
  std::string Stdout();
  std::string FirstStdoutLine(std::chrono::milliseconds timeout);
  // Waits until the program (and anything it started) closed its output.
  bool WaitForStreamsClosed(std::chrono::milliseconds timeout);

 private:
  void Collect(int fd, std::string& into);

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::mutex mutex_;
  std::string stdout_;
  std::string output_;
  int closedStreams_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread outReader_;
  std::thread errReader_;
};

// Runs a program to its end and gives its exit code and output.
struct RunResult {
  int exitCode = -1;
  std::string stdoutText;
  std::string output;
};
RunResult RunToEnd(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env = {},
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace tunevale::test
