/*
 * Bundles one recording view for each part of the main window and hands them out together as a
 * MainFormViews, so a test can inspect each part after driving the controller.
 */
#pragma once

#include "support/recording_browser_view.h"
#include "support/recording_download_list_view.h"
#include "support/recording_folder_picker_view.h"
#include "support/recording_main_form_view.h"
#include "support/recording_player_view.h"
#include "support/recording_prepare_download_view.h"
#include "views/main_form_views.h"

namespace tunevale::test {

// A whole main window of recording views, to hand to a MainFormController.
struct RecordingMainFormViews {
  MainFormViews Views() {
    // The seven members go in a fixed order: form, the main and category browsers, player,
    // download list, prepare-download dialog and folder picker.
    return {form, wbMain, wbCategory, player, downloadList, prepareDownload, folderPicker};
  }

  RecordingMainFormView form;
  RecordingBrowserView wbMain;
  // A second browser, so calls to the category page are recorded apart from the main page's.
  RecordingBrowserView wbCategory;
  RecordingPlayerView player;
  RecordingDownloadListView downloadList;
  RecordingPrepareDownloadView prepareDownload;
  RecordingFolderPickerView folderPicker;
};

}  // namespace tunevale::test
