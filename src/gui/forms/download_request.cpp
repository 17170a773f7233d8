/*
 * Turns the controller's result of a begun download into what the user sees. That is a posted
 * notice when a queued task refused the song, the list panel when asked, a warning log line when
 * there is no temporary folder, and the page script that marks the song.
 */
#include "gui/forms/download_request.h"

#include <QTimer>

#include "config/key_access.h"
#include "download/task_params.h"
#include "gui/app/logging.h"
#include "i18n/lang_keys.h"
#include "pages/page_command.h"
#include "pipeline/task_row.h"

namespace tunevale {

void ShowBegunDownload(const BeginDownloadResult& result, TfrmEngineWnd& engine,
                       DownloadListPanel& panel) {
  if (result.outcome == BeginDownloadOutcome::kCancelled) return;
  if (result.outcome == BeginDownloadOutcome::kRefused) {
    // When Items finds no task for refusedBy, no notice is shown, yet the list and the page mark
    // below still follow, as they do for every outcome but a cancel.
    if (const TDownloadItem* task = engine.md().DownloadList().Items(result.refusedBy)) {
      const std::vector<std::string> args{
          Read(task->Comment, taskparam::Title),
          DisplayOfState(task->State(), engine.GetLangText(langkey::MSG_STATUS_CONVERTING)).status};
      // Posted: a song handed over by tunevale-cli must not wait for the box to be closed.
      QTimer::singleShot(0, &panel, [&engine, args] {
        engine.ShowMessageBox(langkey::MSGBOX_TaskAlreadyQueued, args, 0, MessageKind::kInformation,
                              MessageButtons::kOk, kResultOk);
      });
    }
  }
  if (result.showDownloadList) panel.ShowDownloadList(true);
  if (result.outcome == BeginDownloadOutcome::kNoTempFolder) {
    qCWarning(lcDownload, "not queued: no temporary folder");
  }
  engine.Search().ExecPageScript(ShowDIconScript(result.record.PId));
}

}  // namespace tunevale
