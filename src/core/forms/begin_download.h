#pragma once

#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "download/multi_downloader.h"
#include "i18n/message_boxes.h"
#include "pages/url_info.h"
#include "views/folder_picker_view.h"
#include "views/prepare_download_view.h"

namespace tunevale {

enum class BeginDownloadOutcome {
  kQueued,
  kCancelled,     // the user cancelled the dialog: nothing changed
  kRefused,       // a task of the song waits, runs or converts, or writes the temporary file
  kNoTempFolder,  // "TemporaryDir" names no absolute folder (or no settings folder yet)
};

struct [[nodiscard]] BeginDownloadResult {
  BeginDownloadOutcome outcome = BeginDownloadOutcome::kCancelled;
  // Completed with the dialog's title, artist, album and format and the unique save and
  // temporary paths; as given when cancelled.
  TUrlInfo record;
  // The user confirmed and the setting "DownloadList.ShowListWhenAddTask" asks for the
  // download list panel.
  bool showDownloadList = false;
  // Refused: the index of the queued task of the same song, or of the one that writes the
  // temporary file.
  int refusedBy = -1;
  // Queued: the id of the song's new task.
  uint64_t taskId = 0;
};

// Confirms and queues one song: the prepare-download dialog, its settings saved on OK, the
// save path (GetTargetPath, then MakeUniquePath) and the temporary file (the temporary folder,
// made when missing, + the save path's file name + ".mtd", through MakeUniquePath), then
// AddDownloadTask with the common query parameters. An ended task of the song does not take
// these names: the new task replaces it, and gets its names again where their files are gone.
// Refreshing the list and marking the entry on its page (ShowDIconScript of the record's PId)
// are the caller's, unless cancelled.
BeginDownloadResult BeginDownload(TUrlInfo record, PrepareDownloadView& view,
                                  FolderPickerView& folderPicker, TSettings& settings,
                                  MessageBoxes& boxes, TMultiDownloader& md,
                                  std::string_view queryParams);

}  // namespace tunevale
