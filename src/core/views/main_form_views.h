#pragma once

#include "views/browser_view.h"
#include "views/download_list_view.h"
#include "views/folder_picker_view.h"
#include "views/main_form_view.h"
#include "views/player_view.h"
#include "views/prepare_download_view.h"

namespace tunevale {

// Everything the main window shows for its controller. Each view must outlive the
// MainFormController it is given to.
struct MainFormViews {
  MainFormView& form;
  BrowserView& wbMain;
  BrowserView& wbCategory;
  PlayerView& player;
  DownloadListView& downloadList;
  PrepareDownloadView& prepareDownload;
  FolderPickerView& folderPicker;
};

}  // namespace tunevale
