#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>
#include <string>

#include "app/engine_wnd.h"
#include "gui/i18n/language_component.h"
#include "gui/widgets/drop_down_combo_box.h"
#include "views/prepare_download_view.h"

namespace tunevale {

// The prepare-download dialog (`TfrmPrepareDownload`): file name, folder with the recent
// folders, and, in the tag section that opens and closes, title, artist and album. The main
// window reaches it through QtPrepareDownloadView, which opens a new one per download.
class TfrmPrepareDownload final : public QDialog {
  Q_OBJECT

 public:
  TfrmPrepareDownload(QWidget* owner, TfrmEngineWnd& engine);

  // Runs the dialog modally: the choice on OK, nothing on Cancel.
  std::optional<PrepareDownloadChoice> Execute(const TUrlInfo& song,
                                               const PrepareDownloadDefaults& defaults,
                                               const PrepareDownloadActions& actions);

  QLabel* lbFileName = nullptr;
  QLineEdit* edtFileName = nullptr;
  QLabel* lbSaveTo = nullptr;
  DropDownComboBox* cbSaveto = nullptr;
  QPushButton* btnBrowse = nullptr;
  QLabel* lbType = nullptr;
  QComboBox* cbType = nullptr;
  QLabel* lbTitle = nullptr;
  QLineEdit* edtTitle = nullptr;
  QLabel* lbArtist = nullptr;
  DropDownComboBox* cbArtist = nullptr;
  QLabel* lbAlbum = nullptr;
  DropDownComboBox* cbAlbum = nullptr;
  QCheckBox* cbAutoRename = nullptr;
  QPushButton* btnShowTagEdit = nullptr;
  QPushButton* btnHideTagEdit = nullptr;
  QPushButton* btnDownload = nullptr;
  QPushButton* btnCancel = nullptr;

  // Opens (true) or closes the tag section; the dialog grows or shrinks by its height.
  void ShowTagInput(bool value);
  bool NameEdited() const { return nameEdited_; }
  void btnDownloadClick();
  void btnBrowseClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetTargetEntry(const PrepareDownloadDefaults& defaults);
  void LoadDialogSettings(const PrepareDownloadDefaults& defaults);
  PrepareDownloadChoice Choice() const;
  void edtTitleChange();
  void cbAutoRenameClick(bool checked);
  // The lists' last entry that empties them when chosen.
  void AddClearEntry(QComboBox& combo, const QString& clearText);
  void ClearWhenChosen(QComboBox& combo, int index, const QString& clearText);
  void PlaceBottomRow();

  TfrmEngineWnd& engine_;
  const PrepareDownloadActions* actions_ = nullptr;
  bool nameEdited_ = false;
  std::optional<LanguageComponent> smLanguage_;
};

}  // namespace tunevale
