#pragma once

#include <string>

#include "config/settings.h"
#include "platform/file_lock.h"

namespace tunevale {

// The yt-dlp service a user's programs share when they have no site of their own: the
// tunevale-site beside the program, on a free loopback port, started by the first program
// that needs it. Each program holds a shared lock on the users file for its whole life; the
// service ends by itself once nobody does, and a killed program lets go of it too.
class OwnService {
 public:
  // When the constants name no search service (no oem.dat of a site's own, no --site), joins
  // the running service or starts it and takes its constants; otherwise does nothing. Reads
  // the yt-dlp settings: their scope must be chosen. A failure is kept as the settings'
  // SiteFailure, where a search finds it.
  static OwnService UseWhenNeeded(TSettings& settings);

  // Why the service could not be used; empty when it is, or was not needed.
  const std::string& Failure() const { return failure_; }

 private:
  Status Join(TSettings& settings);

  FileLock use_;
  std::string failure_;
};

}  // namespace tunevale
