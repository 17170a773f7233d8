#pragma once

#include <memory>
#include <string>

#include "app/engine_wnd.h"
#include "app/main_form_controller.h"
#include "terminal_views.h"
#include "util/event_loop.h"

namespace tunevale {

// The program without a window: the engine and the main-form controller on an event loop of
// their own, with terminal views. The main window's creation and destruction run as in the
// Qt program: the saved download list is loaded (unfinished tasks go on) and saved again at
// the end. prepareDownload answers the download dialog and must outlive the session.
class CliSession {
 public:
  // kSearchOnly leaves the saved list and the temporary folder alone: another process owns
  // them.
  enum class QueueUse { kOwnQueue, kSearchOnly };

  CliSession(TSettings& settings, PrepareDownloadView& prepareDownload,
             QueueUse queueUse = QueueUse::kOwnQueue);
  ~CliSession();

  TfrmEngineWnd& Engine() { return engine_; }
  TMainFormController& Controller() { return controller_; }
  EventLoop& Loop() { return loop_; }
  HiddenBrowserView& ResultBrowser() { return wbMain_; }

  // Runs the loop until the condition holds; false when it never did in time.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // No task left to start or running, and no conversion left.
  bool QueueIdle();

 private:
  QueueUse queueUse_;
  EventLoop loop_;
  TerminalMessageBoxView boxes_;
  TfrmEngineWnd engine_;
  TerminalListView list_;
  TerminalMainFormView form_;
  HiddenBrowserView wbMain_;
  HiddenBrowserView wbCategory_;
  SilentPlayerView player_;
  DeclinedFolderPickerView folderPicker_;
  TMainFormController controller_;
};

}  // namespace tunevale
