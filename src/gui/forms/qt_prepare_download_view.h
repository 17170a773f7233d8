#pragma once

#include <QWidget>

#include "app/engine_wnd.h"
#include "gui/forms/prepare_download_form.h"
#include "views/prepare_download_view.h"

namespace tunevale {

// The main window's prepare-download view: a new dialog over the owner for every download.
class QtPrepareDownloadView final : public PrepareDownloadView {
 public:
  QtPrepareDownloadView(QWidget* owner, TfrmEngineWnd& engine) : owner_(owner), engine_(engine) {}

  std::optional<PrepareDownloadChoice> Execute(const TUrlInfo& song,
                                               const PrepareDownloadDefaults& defaults,
                                               const PrepareDownloadActions& actions) override {
    TfrmPrepareDownload dialog(owner_, engine_);
    return dialog.Execute(song, defaults, actions);
  }

 private:
  QWidget* owner_;
  TfrmEngineWnd& engine_;
};

}  // namespace tunevale
