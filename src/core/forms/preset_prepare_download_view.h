#pragma once

#include <string>

#include "views/prepare_download_view.h"

namespace tunevale {

// What a download from the command line sets instead of the user in the dialog; empty
// texts keep the dialog's proposal (the folder the settings give, the artist the song's source
// or title names, no album).
struct DownloadPreset {
  std::string format = "mp3";  // "mp3" or "aac"
  std::string folder;
  std::string artist;
  std::string album;

  bool operator==(const DownloadPreset&) const = default;
};

// The prepare-download dialog answered by a preset: OK at once with the proposed title, the
// preset's format, folder, artist and album, and the file name made from artist and title.
class PresetPrepareDownloadView final : public PrepareDownloadView {
 public:
  explicit PresetPrepareDownloadView(DownloadPreset preset) : preset_(std::move(preset)) {}

  std::optional<PrepareDownloadChoice> Execute(const TUrlInfo& song,
                                               const PrepareDownloadDefaults& defaults,
                                               const PrepareDownloadActions& actions) override;
  bool RemembersChoice() const override { return false; }

 private:
  DownloadPreset preset_;
};

}  // namespace tunevale
