#pragma once

#include "app/engine_wnd.h"
#include "forms/begin_download.h"
#include "gui/widgets/download_list_panel.h"

namespace tunevale {

// What the window shows once a download command of a page or of the player has run (a
// listener of the controller's OnDownloadBegun): unless cancelled, the list opens when the
// settings ask for it and shows the new row, and the page marks the song.
void ShowBegunDownload(const BeginDownloadResult& result, TfrmEngineWnd& engine,
                       DownloadListPanel& panel);

}  // namespace tunevale
