#include "gui/forms/download_request.h"

#include "gui/app/logging.h"
#include "gui/forms/prepare_download_form.h"
#include "pages/page_command.h"

namespace tunevale {

BeginDownloadOutcome BeginDownloadInWindow(QWidget* owner, TfrmEngineWnd& engine,
                                           DownloadListPanel& panel, const TUrlInfo& record) {
  TfrmPrepareDownload dialog(owner, engine);
  const BeginDownloadResult result =
      BeginDownload(record, dialog, engine.Settings(), engine.MessageBoxes(), engine.md(),
                    engine.BuildQueryParams());
  if (result.outcome == BeginDownloadOutcome::kCancelled) return result.outcome;
  if (result.showDownloadList) panel.ShowDownloadList(true);
  if (result.outcome == BeginDownloadOutcome::kNoTempFolder) {
    qCWarning(lcDownload, "not queued: no temporary folder");
  }
  panel.RefreshList();
  engine.Search().ExecPageScript(ShowDIconScript(result.record.PId));
  return result.outcome;
}

}  // namespace tunevale
