#pragma once

#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <string>

#include "app/engine_wnd.h"
#include "forms/download_preferences.h"
#include "views/folder_picker_view.h"

namespace tunevale {

// The options dialog's "Source" page (`tsSource`): where the songs come from (the stand-in
// site, else yt-dlp), and the program's own yt-dlp service: its search key, its program, the
// extractors it may use, and the version of the program named, asked for off the UI thread.
// The values take effect at the next start.
class SourcePage final : public QWidget {
 public:
  SourcePage(QSize size, TfrmEngineWnd& engine, FolderPickerView& picker);

  QLineEdit* edtSource = nullptr;  // read only
  QLineEdit* edtYtDlpSearch = nullptr;
  QLineEdit* edtYtDlpProgram = nullptr;
  QPushButton* btnYtDlpBrowse = nullptr;
  QLineEdit* edtYtDlpExtractors = nullptr;
  QLabel* lbYtDlpVersionFound = nullptr;

  // Tells in a box what OK cannot store and gives that field; nothing when all can be stored.
  QLineEdit* CheckFields();
  // Writes the fields; a failed write keeps the values for the next flush.
  void Save();
  // After a change of language.
  void ShowTexts();

  void btnYtDlpBrowseClick();

 private:
  // Asks the named program for its version, unless it was the last one asked.
  void LookForYtDlp();
  void ShowVersion();
  SourcePreferences Fields() const;

  TfrmEngineWnd& engine_;
  FolderPickerView& picker_;
  std::vector<std::pair<QLabel*, QWidget*>> rows_;
  QFutureWatcher<YtDlpVersion> versionWatcher_;
  std::string askedProgram_;
  std::optional<YtDlpVersion> found_;
};

}  // namespace tunevale
