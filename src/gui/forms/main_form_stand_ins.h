#pragma once

#include <QLabel>

#include <optional>
#include <string>

#include "gui/i18n/qt_text.h"
#include "views/download_list_view.h"
#include "views/folder_picker_view.h"
#include "views/player_view.h"
#include "views/prepare_download_view.h"

namespace tunevale {

// What the main window shows until its player, its download list and its dialogs are built:
// TfrmMainForm makes one of each in its constructor, where the real ones will take their
// place (the player's widget into `pnPlayer`, the list's into `pnBottom`).

// No player yet: its commands are dropped.
class NoPlayerView final : public PlayerView {
 public:
  void SetCallbackVar(const std::string&) override {}
};

// No rows yet; the task label is the status strip's `lbDownloadProgress`.
class StatusStripListView final : public DownloadListView {
 public:
  explicit StatusStripListView(QLabel& lbDownloadProgress) : label_(lbDownloadProgress) {}
  int RowCount() const override { return 0; }
  void SetStatus(int, const std::string&) override {}
  void SetImage(int, int) override {}
  void SetLength(int, const std::string&) override {}
  void SetHint(int, const std::string&) override {}
  void SetTaskLabel(const std::string& text) override { label_.setText(ToQString(text)); }

 private:
  QLabel& label_;
};

// No prepare-download dialog yet: a download command is declined, as by Cancel.
class NoPrepareDownloadView final : public PrepareDownloadView, public FolderPickerView {
 public:
  std::optional<PrepareDownloadChoice> Execute(const TUrlInfo&, const PrepareDownloadDefaults&,
                                               const PrepareDownloadActions&) override {
    return std::nullopt;
  }
  std::string BrowseForFolder(const std::string&, const std::string&) override { return {}; }
};

}  // namespace tunevale
