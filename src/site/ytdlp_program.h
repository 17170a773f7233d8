#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "util/status.h"

#include "site_options.h"

namespace tunevale::site {

// What one yt-dlp call gave: its JSON, or why there is none: a failure's code word and its
// detail (i18n/service_failure.h), which the program says in the person's language.
struct YtDlpAnswer {
  Status status;
  nlohmann::json json;
};

// Runs yt-dlp: from an argument list, never a shell, with the user's text behind "--", with
// no configuration file read (one could add --exec, an output path or cookies), only with
// the chosen extractors, and within the time limit.
class YtDlpProgram {
 public:
  explicit YtDlpProgram(YtDlpOptions options) : options_(std::move(options)) {}

  // The page's entries (20 a page) of the search for the words, listed flat: one call.
  YtDlpAnswer Search(const std::string& words, int page);
  // The one video at the address (or the bare id the extractor takes), with its formats.
  YtDlpAnswer Video(const std::string& address);

 private:
  YtDlpAnswer Run(const std::vector<std::string>& arguments);
  // Checked until once found good: a yt-dlp installed later is taken without a restart.
  Status CheckVersion();

  YtDlpOptions options_;
  std::mutex mutex_;
  bool versionGood_ = false;
};

// yt-dlp's failure: its last ERROR line, told apart as a site's refusal, a missing connection
// or anything else.
std::string YtDlpFailure(const std::string& program, int exitCode, const std::string& errors);

}  // namespace tunevale::site
