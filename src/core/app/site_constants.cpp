/*
 * Fetches a site's const.dat once, on an event loop and network thread of its own, and installs
 * its constants. Also picks the site from the arguments or the environment.
 */
#include "app/site_constants.h"

#include <chrono>
#include <cstdlib>

#include "config/ini_file.h"
#include "net/http_get.h"
#include "net/network_thread.h"
#include "util/event_loop.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

Status LoadSiteConstants(TSettings& settings, const std::string& siteUrl) {
  // Before any window: a loop and a network thread of its own for this one request.
  EventLoop loop;
  NetworkThread network(loop);
  THTTPGet fetch(network);
  fetch.Limits.connectTimeout = std::chrono::seconds(5);
  fetch.Limits.lowSpeedTime = std::chrono::seconds(10);
  std::string body;
  std::string error;
  bool done = false;
  fetch.OnDoneString = [&](THTTPGet&, const std::string& result) {
    body = result;
    done = true;
  };
  fetch.OnError = [&](THTTPGet&, const std::string& failure) {
    error = failure;
    done = true;
  };
  std::string base = siteUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  fetch.URL = base + "/const.dat";
  fetch.Start();
  // Either callback sets done. After 30 s with neither, the error names the address.
  if (!loop.RunUntil([&] { return done; }, std::chrono::seconds(30))) {
    return Status::Error("No answer from " + ShownUrl(fetch.URL));
  }
  if (!error.empty()) return Status::Error(error);
  const IniFile constants = IniFile::Parse(body);
  // A body with no values in its const section (an error page, say) is refused, and the settings
  // stay as they were.
  if (constants.ReadSectionValues("const").empty()) {
    return Status::Error(ShownUrl(fetch.URL) + " holds no constants");
  }
  settings.SetSiteConstants(constants);
  return Status::Ok();
}

std::string TakeSiteOption(std::vector<std::string>& args) {
  // Stops one short of the end, so a trailing "--site" without a value stays in place and the
  // environment is tried.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--site") continue;
    std::string site = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i + 2));
    return site;
  }
  const char* site = std::getenv("TUNEVALE_SITE");
  return site ? std::string(site) : std::string();
}

}  // namespace tunevale
