#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "app/engine_wnd.h"
#include "config/settings.h"
#include "forms/main_form_controller.h"
#include "gui/forms/main_form_actions.h"
#include "gui/forms/qt_folder_picker_view.h"
#include "gui/forms/qt_prepare_download_view.h"
#include "gui/i18n/language_component.h"
#include "gui/skins/skin_data.h"
#include "gui/widgets/page_browser.h"
#include "gui/widgets/player_strip.h"
#include "util/dispatcher.h"
#include "views/instance_handlers.h"
#include "views/main_form_view.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWebEngineProfile;

namespace tunevale {

class DownloadListPanel;
class LanguageMenu;
class PageLook;
class SearchPanel;
class SkinMenu;
class TrayIcon;

// The main window: the search panel, the pages "Hot Songs", "Result" and "Categories", the
// player strip, the status strip and the download list panel, the menus and the tray icon.
// Closing it hides it to the tray; it ends the program only once an exit was asked for. What
// it does beyond showing lives in the MainFormController it forwards to.
class TfrmMainForm : public QMainWindow,
                     public InstanceHandlers,
                     private MainFormView,
                     private PageBrowser::KeyFilter {
  Q_OBJECT

 public:
  TfrmMainForm(TSettings& settings, TfrmEngineWnd& engine, Dispatcher& dispatcher);
  ~TfrmMainForm() override;

  MainFormController& Controller() { return *controller_; }
  const MainFormActions& Actions() const { return actions_; }
  SkinData& spSkinData() { return spSkinData_; }

  // Shows or hides the download list panel and stores that in "DLVisible".
  void ShowDownloadList(bool visible);

  // The start with "-autorun": nothing shown, or minimised where there is no tray.
  void StartHidden();
  bool ExitRequested() const { return exitRequested_; }
  bool AlwaysOnTop() const { return alwaysOnTop_; }
  void SetAlwaysOnTop(bool onTop);
  // Restores and raises the window (tray "Open...", a second start).
  void Open1Click();

  int WMAppQueryId() override;
  void WMAppExit() override;
  void WMAppRestart(bool allUsers) override;
  void WMCopyData(const std::string& data) override;
  void ActivateInstance() override;
  int AddHandedDownload(const std::string& data) override;
  void WMEndSession();

 protected:
  // Whether there is a tray to hide in; otherwise the window is only minimised.
  virtual bool TrayAvailable() const;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // MainFormView
  std::string Caption() const override;
  std::string KeywordText() const override;
  void SetKeywordText(const std::string& text) override;
  void SetKeywordItems(const std::vector<std::string>& items) override;
  AdvancedSearchFields AdvancedFields() const override;
  void SetActivePage(MainPage page) override;
  // PageBrowser::KeyFilter, of the result browser
  bool FilterKey(const QKeyEvent& key) override;

  QWidget* MakeCenter();
  QWidget* MakeStatusStrip();
  void BindActions();
  void FormShow();
  void LoadWindowPlacement();
  QSize BoundedSize(const QSize& size) const;
  bool PlacementMayBeSaved() const;
  void SaveWindowPlacement();
  void ShowHomePages();
  void pcMainChange(int page);
  void smLanguageChangeLanguage();
  void ClearKeywordHistoryChosen();
  void MakeDownloadList();
  // Tab goes as the layout reads: the search panel, the page tabs, the page, the player, the
  // status strip, the download list.
  void ApplyTabOrder();
  void acAboutExecute();
  void acOptionExecute();

  TSettings& settings_;
  TfrmEngineWnd& engine_;
  SkinData spSkinData_;
  // Outlives the browsers: they are deleted before it in the destructor.
  QWebEngineProfile* profile_;
  std::unique_ptr<PageLook> pageLook_;
  MainFormActions actions_;
  SearchPanel* pnlSearch_ = nullptr;
  QTabWidget* pcMain_ = nullptr;
  PageBrowser* wbHome_ = nullptr;
  PageBrowser* wbMain_ = nullptr;
  PageBrowser* wbCategory_ = nullptr;
  QWidget* pnPlayer_ = nullptr;
  QLabel* lbDownloadProgress_ = nullptr;
  QPushButton* btnDownloadList_ = nullptr;
  QSplitter* spBottom_ = nullptr;
  QWidget* pnBottom_ = nullptr;
  SkinMenu* skinMenu_ = nullptr;
  LanguageMenu* languageMenu_ = nullptr;
  TrayIcon* spTrayIcon_ = nullptr;
  DownloadListPanel* pnDownloadList_ = nullptr;
  // In pnPlayer_; made before the controller, which is given it as its player.
  PlayerStrip* player_ = nullptr;
  QtPrepareDownloadView prepareDownload_{this, engine_};
  QtFolderPickerView folderPicker_{this};
  std::optional<MainFormController> controller_;
  Subscription downloadBegun_;
  bool exitRequested_ = false;
  bool firstShown_ = false;
  // A drag moves the window many times a second: its place is saved once it has come to rest.
  QTimer placementSave_;
  QTimer listHeightSave_;
  bool alwaysOnTop_ = false;
  // The download list has set the status strip's running-task text.
  bool taskLabelChanged_ = false;
  // Made last, once every part exists.
  std::optional<LanguageComponent> smLanguage_;
};

}  // namespace tunevale
