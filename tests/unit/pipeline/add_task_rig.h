#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "download/multi_downloader.h"
#include "forms/prepare_download.h"
#include "i18n/lang_data.h"
#include "i18n/message_boxes.h"
#include "i18n/multi_lang.h"
#include "i18n/skin_texts.h"
#include "net/network_thread.h"
#include "support/recording_folder_picker_view.h"
#include "support/recording_message_box_view.h"
#include "support/recording_prepare_download_view.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale::test {

// Settings of their own, a home without a desktop folder of its own (so the home is the
// desktop), message boxes and a queue on a real network thread whose UI thread is `loop`.
class AddTaskTest : public testing::Test {
 protected:
  AddTaskTest()
      : home_("HOME", dir_.Path("home")),
        configHome_("XDG_CONFIG_HOME", dir_.Path("config")),
        settings_({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")}),
        language_(LangData::Parse("[ResString]\n"
                                  "MSG_CANNOT_CREATEDIR=The folder cannot be created.\n"),
                  LangData()),
        skinTexts_(BuiltInSkinTexts()),
        boxes_(settings_, language_, skinTexts_, boxView_) {
    EXPECT_TRUE(settings_.SelectSettingsScope(false));
    boxes_.SetMainWindow([] { return std::string("Tunevale"); });
  }

  TDownloadItem& Item(int index) { return *md_.DownloadList().Items(index); }
  int Count() { return md_.DownloadList().Count(); }

  TempDir dir_;
  ScopedEnv home_;
  ScopedEnv configHome_;
  TSettings settings_;
  MultiLang language_;
  NameValueList skinTexts_;
  RecordingMessageBoxView boxView_;
  MessageBoxes boxes_;
  EventLoop loop_;
  NetworkThread network_{loop_};
  TMultiDownloader md_{network_};
  RecordingPrepareDownloadView view_;
  RecordingFolderPickerView folderPicker_;
};

}  // namespace tunevale::test
