/*
 * Answers the prepare-download dialog without a window: it starts from the proposal, lays the
 * preset over it, and returns the choice only when the dialog's OK check accepts it.
 */
#include "forms/preset_prepare_download_view.h"

#include "forms/prepare_download.h"

namespace tunevale {

std::optional<PrepareDownloadChoice> PresetPrepareDownloadView::Execute(
    const TUrlInfo&, const PrepareDownloadDefaults& defaults,
    const PrepareDownloadActions& actions) {
  PrepareDownloadChoice choice = ProposedChoice(defaults);
  if (!preset_.artist.empty()) choice.artist = preset_.artist;
  choice.album = preset_.album;
  choice.format = preset_.format;
  if (!preset_.folder.empty()) choice.folder = preset_.folder;
  // The name is rebuilt because the preset's artist and format can differ from the proposal.
  choice.fileName = FileNameFromTags(choice.artist, choice.title, choice.format);
  if (actions.btnDownloadClick(choice) != PrepareDownloadCheck::kAccepted) return std::nullopt;
  return choice;
}

}  // namespace tunevale
