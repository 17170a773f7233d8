#pragma once

#include <string>

#include "config/settings.h"

namespace tunevale {

// What the service requests say about the system.
struct SystemIdentity {
  std::string osVersion;  // "6_1_0-18-amd64"
  int languageId = 1033;  // Windows language identifier of the user's locale
  std::string channel;    // distribution channel, "unknow" when none was recorded
};

SystemIdentity CurrentSystemIdentity(const TSettings& settings);

// The common query parameters of every service request: "&LANG=…&DAY=…&VER=…&SVER=…&WVER=…
// &WLANG=…&CHL=…". Texts go in percent-encoded (a blank as %20), so that a language name
// like "Chinese Simplified" keeps the address valid and cannot add parameters of its own.
std::string BuildQueryParams(const TSettings& settings, const SystemIdentity& system);

}  // namespace tunevale
