#include "gui/forms/download_request.h"

#include "gui/app/logging.h"
#include "pages/page_command.h"

namespace tunevale {

void ShowBegunDownload(const BeginDownloadResult& result, TfrmEngineWnd& engine,
                       DownloadListPanel& panel) {
  if (result.outcome == BeginDownloadOutcome::kCancelled) return;
  if (result.showDownloadList) panel.ShowDownloadList(true);
  if (result.outcome == BeginDownloadOutcome::kNoTempFolder) {
    qCWarning(lcDownload, "not queued: no temporary folder");
  }
  panel.RefreshList();
  engine.Search().ExecPageScript(ShowDIconScript(result.record.PId));
}

}  // namespace tunevale
