#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/engine_wnd.h"
#include "app/own_service.h"
#include "forms/main_form_controller.h"
#include "terminal_views.h"
#include "util/event_loop.h"

namespace tunevale {

// The program without a window: the engine and the main-form controller on an event loop of
// their own, with terminal views. With a queue, the main window's creation and destruction
// run as in the Qt program: the temporary folder is emptied, the saved download list is loaded
// (unfinished tasks go on as `queue` says) and saved again at the end. Without one, the list
// and the temporary folder are left alone: enough for searching. prepareDownload answers the
// download dialog and must outlive the session. Without a site of its own, the session uses
// the user's yt-dlp service, started when none runs.
class CliSession {
 public:
  CliSession(TSettings& settings, PrepareDownloadView& prepareDownload,
             std::optional<UnfinishedTasks> queue);
  ~CliSession();

  TfrmEngineWnd& Engine() { return engine_; }
  MainFormController& Controller() { return controller_; }
  EventLoop& Loop() { return loop_; }
  HiddenBrowserView& ResultBrowser() { return wbMain_; }

  // Runs the loop until the condition holds; false when it never did in time.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // No task left to start (paused ones wait for a resume) or running, and no conversion left.
  bool QueueIdle();

 private:
  EventLoop loop_;
  TerminalMessageBoxView boxes_;
  TfrmEngineWnd engine_;
  OwnService service_;
  TerminalListView list_;
  TerminalMainFormView form_;
  HiddenBrowserView wbMain_;
  HiddenBrowserView wbCategory_;
  SilentPlayerView player_;
  DeclinedFolderPickerView folderPicker_;
  MainFormController controller_;
  const bool withQueue_;
};

}  // namespace tunevale
