#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "download/saved_list.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale::test {

// Permissions do not stop root, who may run the tests: an all-users folder that cannot be
// written is one whose path runs through a regular file.
class EngineWndTest : public testing::Test {
 protected:
  EngineWndTest() { WriteFile(dir_.Path("program/const.dat"), "[const]\nApp.ConfigPath=tv\n"); }

  SettingsFolders Folders() const {
    return {dir_.Path("program"), dir_.Path("user"), dir_.Path("common")};
  }
  std::string UserDir() const { return dir_.Path("user/tv/"); }
  std::string CommonDir() const { return dir_.Path("common/tv/"); }
  void BlockCommonFolder() {
    std::filesystem::remove_all(dir_.Path("common"));
    WriteFile(dir_.Path("common"), "a file where the folder should be");
  }

  test::TempDir dir_;
  RecordingMessageBoxView view_;
  EventLoop loop_;
};

class EngineListTest : public EngineWndTest {
 protected:
  void SaveList(const std::vector<SavedTask>& tasks) {
    WriteFile(CommonDir() + "downloadlist.sav", SerializeSavedList(tasks));
  }
  SavedTask Task(const std::string& name, EDownloadState state) const {
    // Addresses nobody answers: a started task fails at once. The download where the
    // program puts it, or the task would not start at all.
    return {"http://127.0.0.1:1/" + name,
            CommonDir() + "Downloading/" + name + ".mtd",
            "",
            {"Title=" + name, "SavePath=" + dir_.Path("music/" + name + ".mp3")},
            state,
            {}};
  }
};

}  // namespace tunevale::test
