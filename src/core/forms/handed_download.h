#pragma once

#include <optional>
#include <string>

#include "forms/preset_prepare_download_view.h"
#include "pages/url_info.h"

namespace tunevale {

// A song that tunevale-cli hands to the running window's queue: the entry as a result page's
// download link carries it, and what the command line chose in place of the dialog.
struct HandedDownload {
  TUrlInfo song;  // Id, Title, Long, SC_Key, Popularity
  DownloadPreset preset;

  bool operator==(const HandedDownload&) const = default;
};

// NAME=VALUE lines with form-URL-encoded values, so that any byte of a title or a folder
// arrives as it was sent.
std::string EncodeHandedDownload(const HandedDownload& download);
// Nothing when the text is not a handed song (no id, a broken value, an unknown format).
std::optional<HandedDownload> DecodeHandedDownload(const std::string& text);

// What the window answers: the outcome of its download command (BeginDownloadOutcome), or
// this when the request could not be read.
inline constexpr int kHandedDownloadUnreadable = -1;

}  // namespace tunevale
