#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "forms/prepare_download.h"
#include "views/prepare_download_view.h"

namespace tunevale::test {

// A prepare-download dialog that confirms what it proposes, changed by `edit` (and by the
// folder browser when `browse` is set), through its OK check; when the check refuses, the user
// gives up. Records what it was given.
class RecordingPrepareDownloadView final : public PrepareDownloadView {
 public:
  std::optional<PrepareDownloadChoice> Execute(const TUrlInfo& song,
                                               const PrepareDownloadDefaults& shown,
                                               const PrepareDownloadActions& actions) override {
    songs.push_back(song);
    defaults.push_back(shown);
    if (toggleTagSection) actions.ShowTagInput(!shown.showTagEdit);
    if (cancel) return std::nullopt;
    PrepareDownloadChoice choice = ProposedChoice(shown);
    if (edit) edit(choice);
    if (browse) actions.btnBrowseClick(choice.folder, choice.recentFolders);
    checks.push_back(actions.btnDownloadClick(choice));
    if (checks.back() != PrepareDownloadCheck::kAccepted) return std::nullopt;
    return choice;
  }

  bool cancel = false;
  bool toggleTagSection = false;
  bool browse = false;
  std::function<void(PrepareDownloadChoice&)> edit;
  std::vector<TUrlInfo> songs;
  std::vector<PrepareDownloadDefaults> defaults;
  std::vector<PrepareDownloadCheck> checks;
};

}  // namespace tunevale::test
