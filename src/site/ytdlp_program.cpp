/*
 * Runs the yt-dlp program for searches and single videos and turns each run into a status or a
 * parsed JSON object. Every run first passes CheckVersion, which asks for the program's version
 * and remembers success under the mutex. It then builds a fixed argument list, runs the program
 * with a time limit and an output cap, and maps a failed start, a timeout, an exit status or
 * unreadable output to a failure text. YtDlpFailure sorts the program's error lines into network,
 * refusal or general failures by key phrases.
 */
#include "ytdlp_program.h"

#include <algorithm>
#include <chrono>

#include "i18n/service_failure.h"
#include "platform/process.h"
#include "platform/ytdlp.h"
#include "util/text.h"

namespace tunevale::site {

namespace {

constexpr size_t kMaxOutput = 16 << 20;
constexpr int kPageSize = 20;
constexpr std::string_view kErrorMark = "ERROR: ";

// Below the time limit, so that a stalled connection is yt-dlp's own error.
std::string SocketSeconds(int limit) { return std::to_string(std::max(1, limit * 3 / 4)); }

bool HasAny(const std::string& text, std::initializer_list<const char*> words) {
  const std::string lower = LowerAscii(text);
  for (const char* word : words) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string LastLine(const std::string& text) {
  std::vector<std::string> lines = SplitLines(Trim(text));
  return lines.empty() ? std::string() : Trim(lines.back());
}

}  // namespace

std::string YtDlpFailure(const std::string& program, int exitCode, const std::string& errors) {
  std::string message;
  for (const std::string& line : SplitLines(errors)) {
    // The last ERROR line wins, because each match overwrites the one before.
    if (StartsWithText(line, kErrorMark)) message = Trim(line.substr(kErrorMark.size()));
  }
  if (message.empty()) {
    const std::string last = LastLine(errors);
    return ServiceFailureText(ServiceFailure::kYtDlpFailed,
                              program + " ended with exit status " + std::to_string(exitCode) +
                                  (last.empty() ? std::string() : ": " + last));
  }
  // Network phrases are checked before refusals, so a message holding both counts as no network.
  if (HasAny(message,
             {"urlopen error", "name or service not known", "name resolution",
              "network is unreachable", "connection refused", "timed out", "no route to host"})) {
    return ServiceFailureText(ServiceFailure::kNoNetwork, message);
  }
  if (HasAny(message, {"http error 403", "http error 429", "sign in", "not a bot", "log in",
                       "login", "private video", "confirm your age", "unavailable"})) {
    return ServiceFailureText(ServiceFailure::kSiteRefused, message);
  }
  return ServiceFailureText(ServiceFailure::kYtDlpFailed, message);
}

YtDlpAnswer YtDlpProgram::Search(const std::string& words, int page) {
  // Page 2 asks the search for 40 results and keeps items 21 to 40.
  const int last = page * kPageSize;
  return Run({"--flat-playlist", "--playlist-items",
              std::to_string(last - kPageSize + 1) + ":" + std::to_string(last), "--",
              options_.searchPrefix + std::to_string(last) + ":" + words});
}

YtDlpAnswer YtDlpProgram::Video(const std::string& address) {
  // "--" ends the options, so an address or search words starting with a dash are not read as
  // options.
  return Run({"--no-playlist", "--", address});
}

Status YtDlpProgram::CheckVersion() {
  std::lock_guard lock(mutex_);
  // Only success is remembered; a missing or old program is checked again on the next run.
  if (versionGood_) return Status::Ok();
  const YtDlpVersion found =
      FindYtDlpVersion(options_.program, std::chrono::seconds(options_.seconds));
  switch (found.kind) {
    case YtDlpVersion::Kind::kMissing:
      return Status::Error(ServiceFailureText(ServiceFailure::kYtDlpMissing, options_.program));
    case YtDlpVersion::Kind::kTimedOut:
      return Status::Error(
          ServiceFailureText(ServiceFailure::kTimedOut, std::to_string(options_.seconds)));
    case YtDlpVersion::Kind::kNoVersion:
      return Status::Error(ServiceFailureText(
          ServiceFailure::kYtDlpFailed,
          options_.program + " --version gave no yt-dlp version: " + found.text));
    case YtDlpVersion::Kind::kFound: break;
  }
  if (found.TooOld()) {
    return Status::Error(ServiceFailureText(ServiceFailure::kYtDlpOld, found.text));
  }
  versionGood_ = true;
  return Status::Ok();
}

YtDlpAnswer YtDlpProgram::Run(const std::vector<std::string>& arguments) {
  // The check comes before every run but costs a program start only until it first succeeds.
  if (Status version = CheckVersion(); !version) return {std::move(version), {}};
  std::vector<std::string> argv = {options_.program,
                                   "--ignore-config",
                                   "--use-extractors=" + options_.extractors,
                                   "--socket-timeout",
                                   SocketSeconds(options_.seconds),
                                   "--dump-single-json"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ProgramOutput run =
      RunProgramCollecting(argv, std::chrono::seconds(options_.seconds), kMaxOutput);
  if (!run.started) {
    return {Status::Error(ServiceFailureText(ServiceFailure::kYtDlpMissing, options_.program)), {}};
  }
  if (run.timedOut) {
    return {Status::Error(
                ServiceFailureText(ServiceFailure::kTimedOut, std::to_string(options_.seconds))),
            {}};
  }
  if (run.exitCode != 0) {
    return {Status::Error(YtDlpFailure(options_.program, run.exitCode, run.err)), {}};
  }
  // With exceptions off, bad input parses to a discarded value, which is not an object and so is
  // reported with at most 120 characters of the output's last line.
  nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
  if (!json.is_object()) {
    return {Status::Error(
                ServiceFailureText(ServiceFailure::kYtDlpFailed,
                                   "no readable answer: " + LastLine(run.out).substr(0, 120))),
            {}};
  }
  return {Status::Ok(), std::move(json)};
}

}  // namespace tunevale::site
