#include "app/own_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>

#include "app/instance_protocol.h"
#include "app/site_constants.h"
#include "config/key_access.h"
#include "platform/process.h"
#include "platform/program_files.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

namespace {

using namespace std::chrono_literals;

// A start takes the service's answer and the constants' fetch; others wait for it meanwhile.
constexpr auto kStartLockWait = 60s;
constexpr auto kAddressWait = 20s;

struct ServiceFiles {
  std::string users;    // a shared lock per program that uses the service
  std::string start;    // held while one program checks or starts the service
  std::string address;  // its base address (with its token) and process id
  std::string log;      // its standard error
};

ServiceFiles FilesOf(const InstanceChannel& channel) {
  const std::string base = channel.filesBase + ".service";
  return {base + "-users", base + "-start", base, base + ".log"};
}

// The address of the service when the one named in the file still runs: the process is ours
// and runs the site beside us. A process of another user that took a dead service's port
// must not be sent the token nor handed our requests.
std::optional<std::string> RunningServiceAddress(const std::string& addressFile,
                                                 const std::string& site) {
  const auto text = ReadFileBytes(addressFile, 4096);
  if (!text) return std::nullopt;
  const std::vector<std::string> lines = SplitLines(*text);
  if (lines.size() < 2 || !StartsWithText(lines[0], "http://127.0.0.1:")) return std::nullopt;
  const auto pid = ParseDecimalInt(lines[1]);
  if (!pid || *pid <= 0) return std::nullopt;
  char exe[4096];
  const std::string link = "/proc/" + std::to_string(*pid) + "/exe";
  const ssize_t length = ::readlink(link.c_str(), exe, sizeof exe);
  if (length <= 0 || std::string(exe, static_cast<size_t>(length)) != site) return std::nullopt;
  return lines[0];
}

std::string LastLine(const std::string& file) {
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(file, 1 << 16).value_or(""));
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!Trim(*line).empty()) return Trim(*line);
  }
  return std::string();
}

// The site's second line: its base address, the token in it.
Status StartService(const TSettings& settings, const std::string& site, const ServiceFiles& files,
                    std::string& address) {
  const DetachedStart start = StartDetachedProgram(
      {site, "--source", "yt-dlp", "--port", "0", "--yt-dlp", Read(settings, key::YtDlpProgram),
       "--search-prefix", Read(settings, key::YtDlpSearch), "--extractors",
       Read(settings, key::YtDlpExtractors), "--while-used", files.users},
      files.log, 2, kAddressWait);
  if (start.error != 0) return Status::Error(site + ": " + std::strerror(start.error));
  if (start.timedOut) {
    return Status::Error(site + " gave no address within " + std::to_string(kAddressWait.count()) +
                         " s");
  }
  if (start.lines.empty()) {
    const std::string reason = LastLine(files.log);
    return Status::Error(site + " ended at its start" + (reason.empty() ? "" : ": " + reason));
  }
  address = start.lines[1];
  // Only this user may read the token: the file is made private before it is written.
  const int fd = ::open(files.address.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  // Without the file the service still serves this program; the next one starts another.
  static_cast<void>(
      WriteFileAtomically(files.address, address + "\n" + std::to_string(start.pid) + "\n"));
  return Status::Ok();
}

// The service's constants; a failure names it without its token, which is for this user only.
}  // namespace

OwnService OwnService::UseWhenNeeded(TSettings& settings) {
  OwnService service;
  if (!Read(settings, key::URLSearchURL).empty()) return service;
  if (const Status joined = service.Join(settings); !joined) {
    service.failure_ = "The search service could not be started: " + joined.error;
    settings.SetSiteFailure(service.failure_);
  }
  return service;
}

Status OwnService::Join(TSettings& settings) {
  const InstanceChannel channel = InstanceChannelFor(Read(settings, key::AppGUID));
  if (const Status ready = PrepareInstanceChannel(channel); !ready) return ready;
  const ServiceFiles files = FilesOf(channel);
  const FileLock starting = FileLock::Take(files.start, FileLock::Kind::kExclusive, kStartLockWait);
  if (!starting.Held()) return Status::Error(starting.Error());
  // Taken before the service is looked for: a service that has seen its last user go waits
  // with its end for nobody, and one that has not yet cannot end while we hold this.
  use_ = FileLock::Take(files.users, FileLock::Kind::kShared, kStartLockWait);
  if (!use_.Held()) return Status::Error(use_.Error());
  const std::string site = GetAppFolder() + "tunevale-site";
  if (const auto running = RunningServiceAddress(files.address, site)) {
    if (LoadSiteConstants(settings, *running)) return Status::Ok();
  }
  std::string address;
  if (const Status started = StartService(settings, site, files, address); !started) {
    return started;
  }
  return LoadSiteConstants(settings, address);
}

}  // namespace tunevale
