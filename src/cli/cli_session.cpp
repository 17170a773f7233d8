#include "cli_session.h"

#include <cstdio>

namespace tunevale {

CliSession::CliSession(TSettings& settings, PrepareDownloadView& prepareDownload,
                       std::optional<UnfinishedTasks> queue)
    : engine_(settings, boxes_, loop_),
      service_(OwnService::UseWhenNeeded(settings)),
      list_(engine_.md().DownloadList(), stderr),
      controller_(engine_,
                  {form_, wbMain_, wbCategory_, player_, list_, prepareDownload, folderPicker_},
                  loop_),
      withQueue_(queue.has_value()) {
  if (!service_.Failure().empty())
    std::fprintf(stderr, "tunevale-cli: %s\n", service_.Failure().c_str());
  // There is no download list panel to show or hide; the terminal is there at once.
  if (queue) {
    static_cast<void>(controller_.FormCreate(*queue));
    controller_.FormShow();
  }
}

CliSession::~CliSession() {
  // Saving a list that was never loaded would empty the saved one.
  if (withQueue_) controller_.FormDestroy();
}

bool CliSession::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return loop_.RunUntil(done, timeout);
}

bool CliSession::QueueIdle() {
  TDownloadList& list = engine_.md().DownloadList();
  for (int i = 0; i < list.Count(); ++i) {
    const TDownloadItem& item = *list.Items(i);
    const EDownloadState state = item.State();
    // A paused task waits for the user's resume, which no run of the queue gives.
    if (state == KReady && item.Paused) continue;
    if (state != KFinished && state != KFailed) return false;
  }
  return engine_.ConversionsPending() == 0;
}

}  // namespace tunevale
