#pragma once

#include <QWidget>

#include "app/engine_wnd.h"
#include "gui/widgets/download_list_panel.h"
#include "pages/url_info.h"
#include "pipeline/begin_download.h"

namespace tunevale {

// The download command of a result page or of the player: the prepare-download dialog over the
// owner, then the queue. The list shows the new row (and opens when the settings ask for it),
// and the page marks the song.
BeginDownloadOutcome BeginDownloadInWindow(QWidget* owner, TfrmEngineWnd& engine,
                                           DownloadListPanel& panel, const TUrlInfo& record);

}  // namespace tunevale
