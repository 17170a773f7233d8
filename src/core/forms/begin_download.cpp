#include "forms/begin_download.h"

#include "config/key_access.h"
#include "config/settings_batch.h"
#include "forms/prepare_download.h"
#include "pipeline/add_download_task.h"
#include "pipeline/file_name_limit.h"
#include "pipeline/temp_folder.h"
#include "pipeline/unique_path.h"
#include "util/paths.h"

namespace tunevale {

namespace {

constexpr char kTempFileExt[] = ".mtd";
constexpr char kBrowseTitle[] = "Save to";

bool ShowListWhenAddTask(const TSettings& settings) {
  return Read(settings, key::DownloadListShowListWhenAddTask,
              Read(settings, key::DownloadListShowListWhenAddTaskDefault));
}

}  // namespace

BeginDownloadResult BeginDownload(TUrlInfo record, PrepareDownloadView& view,
                                  FolderPickerView& folderPicker, TSettings& settings,
                                  MessageBoxes& boxes, TMultiDownloader& md,
                                  std::string_view queryParams) {
  // The dialog's settings, those it writes while open too, go to disk once, at its end.
  SettingsBatch batch(settings);
  const PrepareDownloadDefaults defaults = LoadDialogSettings(settings, record);
  const PrepareDownloadActions actions{
      [&boxes](const PrepareDownloadChoice& choice) { return CheckDownloadChoice(choice, boxes); },
      // A settings write that fails is kept in memory and goes out with the next one.
      [&settings](bool shown) { static_cast<void>(Write(settings, key::ShowMp3TagEdit, shown)); },
      [&folderPicker](std::string& folderText, std::vector<std::string>& recentFolders) {
        AddBrowsedFolder(folderPicker.BrowseForFolder(folderText, kBrowseTitle), folderText,
                         recentFolders);
      },
  };
  const auto choice = view.Execute(record, defaults, actions);
  if (!choice) return {BeginDownloadOutcome::kCancelled, std::move(record), false};
  // A settings write that failed is kept and goes out with the next one.
  if (view.RemembersChoice()) SaveDialogSettings(settings, *choice);
  BeginDownloadResult result{BeginDownloadOutcome::kQueued, std::move(record),
                             ShowListWhenAddTask(settings)};

  TUrlInfo& song = result.record;
  const TDownloadList& list = md.DownloadList();
  song.Title = choice->title;
  song.Artist = choice->artist;
  song.Album = choice->album;
  song.ConvertType = choice->format;
  // An ended task of the song gives way to the new one, and with it its names.
  const int songTask = list.TaskOf(DownloadTaskIdentity(song, settings, queryParams));
  const EDownloadState songState = songTask >= 0 ? list.Items(songTask)->State() : KNone;
  const int replaced = songState == KFinished || songState == KFailed ? songTask : -1;
  song.SavePath = MakeUniquePath(
      ShortenFileName(GetTargetPath(choice->folder, choice->fileName, "." + choice->format)), list,
      replaced);

  // Relative to the working folder the file would land wherever the program was started.
  const std::string tempDir = GetTempDir(settings);
  if (tempDir.empty()) {
    result.outcome = BeginDownloadOutcome::kNoTempFolder;
    return result;
  }
  // A folder that cannot be made lets the task's last step fail, where the list shows it.
  CreateTempDir(tempDir);
  song.TempPath =
      MakeUniquePath(tempDir + ExtractFileName(song.SavePath) + kTempFileExt, list, replaced);

  const AddedTask added = AddDownloadTask(song, settings, md, queryParams);
  if (added.queued) {
    result.taskId = list.Items(added.index)->Id();
  } else {
    result.outcome = BeginDownloadOutcome::kRefused;
    result.refusedBy = added.index;
  }
  return result;
}

}  // namespace tunevale
