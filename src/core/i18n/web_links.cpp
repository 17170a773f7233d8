#include "i18n/web_links.h"

#include "config/key_access.h"
#include "platform/process.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

std::string ReplaceExePath(std::string address, const std::string& folder) {
  static constexpr std::string_view kMarker = "%exepath%";
  for (size_t at = 0; at + kMarker.size() <= address.size();) {
    if (SameText(std::string_view(address).substr(at, kMarker.size()), kMarker)) {
      address.replace(at, kMarker.size(), folder);
      at += folder.size();
    } else {
      ++at;
    }
  }
  return address;
}

}  // namespace

std::string GetWebUrl(const TSettings& settings, std::string_view name, bool withParams,
                      std::string_view queryParams) {
  std::string address = Read(settings, key::WebLinks, name);
  if (!Trim(address).empty()) {
    address = ReplaceExePath(address, settings.ProgramDir());
  } else {
    address = Read(settings, key::URLRedirect);
  }
  if (withParams && StartsWithText(address, "http")) {
    return AppendUrlQuery(address, "&ACTION=" + std::string(name) + std::string(queryParams));
  }
  return address;
}

bool OpenUrl(std::string_view address) {
  // A local file ("%exepath%" links) goes to the browser as a file address.
  const std::string url =
      address.starts_with('/') ? "file://" + std::string(address) : std::string(address);
  const bool allowed = IsWebAddress(url) || StartsWithText(url, "file://");
  return allowed && OpenUrlInBrowser(url);
}

bool OpenWebLink(const TSettings& settings, std::string_view name, int position,
                 std::string_view queryParams) {
  // Joined as a query, so that an address without parameters (a local help page) stays a
  // valid address instead of getting "&CPOS=" glued to its file name.
  return OpenUrl(AppendUrlQuery(GetWebUrl(settings, name, true, queryParams),
                                "CPOS=" + std::to_string(position)));
}

}  // namespace tunevale
