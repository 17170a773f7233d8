#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "download/download_list.h"
#include "views/browser_view.h"
#include "views/download_list_view.h"
#include "views/folder_picker_view.h"
#include "views/main_form_view.h"
#include "views/message_box_view.h"
#include "views/player_view.h"
#include "views/prepare_download_view.h"

namespace tunevale {

// A play time as "3:45" (minutes not padded, so 6005 s gives "100:05").
std::string PlayTime(int seconds);

// Message boxes as lines on standard error. The command line has nobody to ask, so every
// question is answered with its first button (OK or Yes): go on.
class TerminalMessageBoxView final : public MessageBoxView {
 public:
  MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) override;
  void ShowPlainMessage(const std::string& caption, const std::string& text) override;
};

// The download list as one line per task: redrawn in place on a terminal, else a line for
// every change of a task's state (progress percentages are left out then). A failed task's
// line tells why.
class TerminalListView final : public DownloadListView {
 public:
  TerminalListView(const TDownloadList& list, std::FILE* out);

  int RowCount() const override { return list_.Count(); }
  void SetStatus(int row, const std::string& text) override;
  void SetImage(int, int) override {}
  void SetLength(int, const std::string&) override {}
  void SetHint(int row, const std::string& text) override;
  void SetTaskLabel(const std::string&) override {}

 private:
  void Redraw();
  std::string Title(int row) const;
  // " (reason)" of a failed task, else empty.
  std::string Hint(uint64_t task) const;

  const TDownloadList& list_;
  std::FILE* out_;
  bool terminal_;
  // By task (TDownloadItem::Id): rows move when a task leaves the queue.
  std::map<uint64_t, std::string> status_;
  std::map<uint64_t, std::string> hints_;
  int drawnLines_ = 0;
};

// The search box and panel of a window that does not exist.
class TerminalMainFormView final : public MainFormView {
 public:
  std::string Caption() const override { return "tunevale-cli"; }
  std::string KeywordText() const override { return keyword_; }
  void SetKeywordText(const std::string& text) override { keyword_ = text; }
  void SetKeywordItems(const std::vector<std::string>&) override {}
  AdvancedSearchFields AdvancedFields() const override { return {}; }
  void SetActivePage(MainPage) override {}

 private:
  std::string keyword_;
};

// A browser that shows nothing; the command line reads the records instead, and the
// addresses it was sent to tell a failed search or a page shown instead of results.
class HiddenBrowserView final : public BrowserView {
 public:
  void Navigate(const std::string& address) override {
    ++navigations;
    lastAddress = address;
  }
  void LoadHtml(const std::string&) override { ++pagesLoaded; }
  void ExecScript(const std::string&) override {}
  int pagesLoaded = 0;
  int navigations = 0;
  std::string lastAddress;
};

// The command line plays nothing.
class SilentPlayerView final : public PlayerView {
 public:
  void SetCallbackVar(const std::string&) override {}
};

// Nobody to ask: the dialogs are cancelled.
class DeclinedPrepareDownloadView final : public PrepareDownloadView {
 public:
  std::optional<PrepareDownloadChoice> Execute(const TUrlInfo&, const PrepareDownloadDefaults&,
                                               const PrepareDownloadActions&) override {
    return std::nullopt;
  }
};

class DeclinedFolderPickerView final : public FolderPickerView {
 public:
  std::string BrowseForFolder(const std::string&, const std::string&) override { return {}; }
  std::string BrowseForFile(const std::string&, const std::string&) override { return {}; }
};

}  // namespace tunevale
