/*
 * Builds the tail of a query string: the chosen language, install age, packed version,
 * sub-version, operating system version and language, and the distribution channel's file name.
 */
#include "i18n/query_params.h"

#include <cstdio>

#include "config/key_access.h"
#include "platform/system_info.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

// Quotes go, and only the file-name part of a path-like value stays.
std::string ChannelName(std::string channel) {
  std::erase(channel, '"');
  // "C:\dir\setup.exe" keeps "setup.exe". A value with no separator stays whole.
  const size_t cut = channel.find_last_of("\\:/");
  return cut == std::string::npos ? channel : channel.substr(cut + 1);
}

}  // namespace

SystemIdentity CurrentSystemIdentity(const TSettings& settings) {
  return {OperatingSystemVersion(), UserLanguageIdentifier(),
          DistributionChannel(Read(settings, key::AppRegPath))};
}

std::string BuildQueryParams(const TSettings& settings, const SystemIdentity& system) {
  char version[8];
  // A packed version of 0x102 prints as "0102". snprintf cuts off anything beyond seven hex
  // digits.
  std::snprintf(version, sizeof version, "%04X", settings.PackedVer());
  const std::string channel = ChannelName(system.channel);
  // The channel goes out as hex of its bytes, so no character in it needs URL encoding.
  return "&LANG=" + EncodeUrlComponent(Read(settings, key::Language)) +
         "&DAY=" + std::to_string(settings.GetInstallAgeDays()) + "&VER=" + version +
         "&SVER=" + std::to_string(settings.SubVer()) +
         "&WVER=" + EncodeUrlComponent(system.osVersion) +
         "&WLANG=" + std::to_string(system.languageId) +
         "&CHL=" + BytesToHex(channel.data(), channel.size());
}

}  // namespace tunevale
