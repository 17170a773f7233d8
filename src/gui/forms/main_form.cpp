#include "gui/forms/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include <algorithm>

#include "app/restart.h"
#include "config/key_access.h"
#include "config/settings_batch.h"
#include "forms/handed_download.h"
#include "forms/main_form_caption.h"
#include "forms/preset_prepare_download_view.h"
#include "gui/app/app_icon.h"
#include "gui/app/logging.h"
#include "gui/forms/about_form.h"
#include "gui/forms/download_request.h"
#include "gui/forms/option_form.h"
#include "gui/i18n/accessible_names.h"
#include "gui/i18n/language_menu.h"
#include "gui/i18n/qt_text.h"
#include "gui/skins/skin_menu.h"
#include "gui/tray/tray_icon.h"
#include "gui/widgets/download_list_panel.h"
#include "gui/widgets/keyword_box.h"
#include "gui/widgets/link_button.h"
#include "gui/widgets/named.h"
#include "gui/widgets/page_badges.h"
#include "gui/widgets/page_browser.h"
#include "gui/widgets/page_control.h"
#include "gui/widgets/page_look.h"
#include "gui/widgets/page_scheme.h"
#include "gui/widgets/qt_audio_output.h"
#include "gui/widgets/search_panel.h"
#include "i18n/builtin_texts.h"
#include "i18n/lang_keys.h"
#include "i18n/message_boxes.h"
#include "search/keyword_history.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr std::chrono::milliseconds kPlacementRest{400};

constexpr int kSearchPanelWidth = 200;
constexpr int kDownloadListHeight = 150;
// A stored place counts as visible when this much of the window is on some screen.
constexpr int kVisibleWidth = 100;
constexpr int kVisibleHeight = 50;

// pcMain's tabs stand in MainPage's order.
int TabIndex(MainPage page) { return static_cast<int>(page); }

QWidget* Page(const char* name, QWidget* browser) {
  auto* page = Named(new QWidget, name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser);
  return page;
}

bool OnSomeScreen(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shared = screen->availableGeometry().intersected(frame);
    if (shared.width() >= kVisibleWidth && shared.height() >= kVisibleHeight) return true;
  }
  return false;
}

QPoint CentredOnPrimaryScreen(const QSize& size) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0};
  const QRect area = screen->availableGeometry();
  return area.topLeft() +
         QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

}  // namespace

TfrmMainForm::TfrmMainForm(TSettings& settings, TfrmEngineWnd& engine, Dispatcher& dispatcher)
    : settings_(settings),
      engine_(engine),
      spSkinData_(settings),
      profile_(CreatePageProfile(nullptr)),
      actions_(MakeMainFormActions(*this)) {
  setObjectName(ToQString(window::TfrmMainForm));
  setWindowIcon(AppIcon());
  const int minW = Read(settings_, key::MainFormMinW);
  const int minH = Read(settings_, key::MainFormMinH);
  setMinimumSize(minW, minH);
  setMaximumSize(std::max(minW, Read(settings_, key::MainFormMaxW)),
                 std::max(minH, Read(settings_, key::MainFormMaxH)));
  resize(Read(settings_, key::MainFormWidthDefault), Read(settings_, key::MainFormHeightDefault));
  move(CentredOnPrimaryScreen(size()));
  placementSave_.setSingleShot(true);
  placementSave_.setInterval(kPlacementRest);
  connect(&placementSave_, &QTimer::timeout, this, &TfrmMainForm::SaveWindowPlacement);
  // The width is fixed, so a window manager offers no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  spBottom_ = Named(new QSplitter(Qt::Vertical), "spBottom");
  spBottom_->setHandleWidth(3);
  spBottom_->setChildrenCollapsible(false);
  spBottom_->addWidget(MakeCenter());
  pageLook_ =
      std::make_unique<PageLook>(*profile_, QList<PageBrowser*>{wbHome_, wbMain_, wbCategory_});
  connect(&spSkinData_, &SkinData::applied, this,
          [this] { pageLook_->SetDark(spSkinData_.HasDarkPages()); });
  pnBottom_ = Panel("pnBottom");
  new QVBoxLayout(pnBottom_);
  pnBottom_->layout()->setContentsMargins(0, 0, 0, 0);
  pnBottom_->hide();
  spBottom_->addWidget(pnBottom_);
  spBottom_->setStretchFactor(0, 1);
  setCentralWidget(spBottom_);
  // Written once a drag of the splitter has come to rest, not at every step.
  listHeightSave_.setSingleShot(true);
  listHeightSave_.setInterval(kPlacementRest);
  connect(&listHeightSave_, &QTimer::timeout, this, [this] {
    // A failed write stays in the settings and goes out with the next one.
    static_cast<void>(Write(settings_, key::DownloadListHeight, pnBottom_->height()));
  });
  connect(spBottom_, &QSplitter::splitterMoved, &listHeightSave_, qOverload<>(&QTimer::start));

  skinMenu_ = new SkinMenu(*actions_.miChangeSkin, *actions_.miDefaultSkin, spSkinData_);
  languageMenu_ = new LanguageMenu(*actions_.miChangeLanguage, engine_);
  spTrayIcon_ = new TrayIcon(*actions_.pmTrayIcon, this);
  BindActions();

  // The player (into pnPlayer_) and the download list (into pnBottom_) are made here.
  bool noSoundDevice = false;
  std::unique_ptr<AudioOutput> sound = MakeAudioOutput(noSoundDevice);
  player_ = new PlayerStrip(engine_.Network(), dispatcher, std::move(sound), noSoundDevice);
  pnPlayer_->layout()->addWidget(player_);
  MakeDownloadList();
  controller_.emplace(engine_,
                      MainFormViews{*this, *wbMain_, *wbCategory_, *player_,
                                    pnDownloadList_->Model(), prepareDownload_, folderPicker_},
                      dispatcher);
  downloadBegun_ =
      controller_->OnDownloadBegun.Subscribe([this](const BeginDownloadResult& result) {
        ShowBegunDownload(result, engine_, *pnDownloadList_);
      });
  new PageBadges(engine_.md(), *player_, *wbMain_);  // the page owns it
  connect(player_, &PlayerStrip::commandRequested, this,
          [this](const std::string& command, const std::string& args) {
            controller_->PlayerFSCommand(command, args);
          });
  for (PageBrowser* browser : {wbHome_, wbMain_, wbCategory_}) {
    // A command link never loads: whether the command would cancel it does not matter.
    connect(browser, &PageBrowser::commandRequested, this,
            [this](const std::string& url) { controller_->wbMainBeforeNavigate2(url); });
    connect(browser, &PageBrowser::engineWidgetReady, this, &TfrmMainForm::ApplyTabOrder);
  }
  ApplyTabOrder();

  // Creation, in its documented order.
  ShowHomePages();
  SetKeywordItems(FillKeywordList(settings_));
  lbDownloadProgress_->setText(ToQString(engine_.GetLangText(langkey::MSG_NO_TASK)));
  ShowDownloadList(controller_->FormCreate());

  smLanguage_.emplace(*this, engine_.Language(), [this] { smLanguageChangeLanguage(); });
}

TfrmMainForm::~TfrmMainForm() {
  if (placementSave_.isActive()) SaveWindowPlacement();
  controller_->FormDestroy();
  controller_.reset();
  smLanguage_.reset();
  // Pages end before their profile.
  delete spBottom_;
  delete profile_;
}

QWidget* TfrmMainForm::MakeCenter() {
  const QUrl failurePage =
      QUrl::fromLocalFile(QString::fromStdString(settings_.ProgramDir() + "res/loading.html"));
  wbHome_ = Named(new PageBrowser(*profile_, failurePage), "wbHome");
  wbMain_ = Named(new PageBrowser(*profile_, failurePage, this), "wbMain");
  wbCategory_ = Named(new PageBrowser(*profile_, failurePage), "wbCategory");
  pcMain_ = Named(new PageControl, "pcMain");
  pcMain_->setDocumentMode(true);
  pcMain_->addTab(Page("tsHome", wbHome_), "Hot Songs");
  pcMain_->addTab(Page("tsResult", wbMain_), "Result");
  pcMain_->addTab(Page("tsCategory", wbCategory_), "Categories");
  pcMain_->tabBar()->setTabVisible(TabIndex(MainPage::kResult), false);
  {
    const QSignalBlocker quiet(pcMain_);
    pcMain_->setCurrentIndex(TabIndex(MainPage::kCategory));
  }
  connect(pcMain_, &QTabWidget::currentChanged, this, &TfrmMainForm::pcMainChange);

  pnlSearch_ = new SearchPanel;
  pnlSearch_->setFixedWidth(kSearchPanelWidth);
  connect(pnlSearch_, &SearchPanel::searchRequested, this,
          [this] { controller_->btnSearchNowClick(); });
  connect(pnlSearch_, &SearchPanel::advancedSearchRequested, this,
          [this] { controller_->btnAdvSearchClick(); });
  connect(&pnlSearch_->cbKeyword(), &KeywordBox::clearHistoryChosen, this,
          &TfrmMainForm::ClearKeywordHistoryChosen);

  auto* pnContent = Panel("pnContent");
  auto* contentLayout = new QVBoxLayout(pnContent);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->addWidget(pcMain_);

  auto* pnTop = Panel("pnTop");
  pnPlayer_ = Panel("pnPlayer");
  auto* playerLayout = new QVBoxLayout(pnPlayer_);
  // The strip sits 8 pixels in, at the top.
  playerLayout->setContentsMargins(8, 0, 0, 0);
  playerLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* topLayout = new QVBoxLayout(pnTop);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  topLayout->addWidget(pnPlayer_);
  topLayout->addWidget(MakeStatusStrip());

  auto* pnCenter = Panel("pnCenter");
  auto* upper = new QHBoxLayout;
  upper->setContentsMargins(0, 0, 0, 0);
  upper->setSpacing(0);
  upper->addWidget(pnlSearch_);
  upper->addWidget(pnContent, 1);
  auto* centerLayout = new QVBoxLayout(pnCenter);
  centerLayout->setContentsMargins(0, 0, 0, 0);
  centerLayout->setSpacing(0);
  centerLayout->addLayout(upper, 1);
  centerLayout->addWidget(pnTop);
  return pnCenter;
}

QWidget* TfrmMainForm::MakeStatusStrip() {
  auto* pnState = Panel("pnState");
  lbDownloadProgress_ = Named(new QLabel, "lbDownloadProgress");
  lbDownloadProgress_->setTextFormat(Qt::PlainText);
  btnDownloadList_ = Named(new LinkButton("Download List"), "btnDownloadList");
  auto* layout = new QHBoxLayout(pnState);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->addWidget(lbDownloadProgress_, 1);
  layout->addWidget(btnDownloadList_);
  // Where a Linux window manager keeps its own window menu, the status strip offers pmSystem.
  pnState->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pnState, &QWidget::customContextMenuRequested, this, [this, pnState](const QPoint& at) {
    actions_.pmSystem->popup(pnState->mapToGlobal(at));
  });
  connect(btnDownloadList_, &QPushButton::clicked, this,
          [this] { ShowDownloadList(pnBottom_->isHidden()); });
  return pnState;
}

void TfrmMainForm::BindActions() {
  const MainFormActions& a = actions_;
  connect(a.acAlwaysOnTop, &QAction::triggered, this, [this] { SetAlwaysOnTop(!alwaysOnTop_); });
  connect(a.AlwaysOnTop1, &QAction::triggered, this, [this] { SetAlwaysOnTop(!alwaysOnTop_); });
  connect(a.acHelp, &QAction::triggered, this, [this] { engine_.OpenWebLink(weblink::help, 0); });
  connect(a.acHome, &QAction::triggered, this, [this] { engine_.OpenWebLink(weblink::home, 0); });
  connect(a.acUpdate, &QAction::triggered, this, [this] { engine_.CheckForUpdate(true); });
  connect(a.acAbout, &QAction::triggered, this, &TfrmMainForm::acAboutExecute);
  connect(a.acOption, &QAction::triggered, this, &TfrmMainForm::acOptionExecute);
  connect(a.acExit, &QAction::triggered, this, [this] {
    exitRequested_ = true;
    close();
  });
  connect(a.DownloadList1, &QAction::triggered, this,
          [this] { ShowDownloadList(pnBottom_->isHidden()); });
  connect(a.HotSongs1, &QAction::triggered, this, [this] { SetActivePage(MainPage::kHome); });
  connect(a.Categories1, &QAction::triggered, this, [this] {
    SetActivePage(MainPage::kCategory);
    // As the tab's first click would, the menu asks for the list.
    pcMainChange(TabIndex(MainPage::kCategory));
  });
  connect(a.Open1, &QAction::triggered, this, &TfrmMainForm::Open1Click);
  connect(spTrayIcon_, &TrayIcon::openRequested, this, &TfrmMainForm::Open1Click);

  // The system menu's button sits at the end of the menu bar.
  auto* systemButton = Named(new QToolButton, "btnSystemMenu");
  systemButton->setMenu(a.pmSystem);
  systemButton->setPopupMode(QToolButton::InstantPopup);
  systemButton->setAutoRaise(true);
  systemButton->setIcon(AppIcon());
  systemButton->setAccessibleName("System menu");
  systemButton->setToolTip("System menu");
  // Every item of this menu is also in the menu bar, which the keyboard reaches; the button is
  // for the mouse and no Tab stop.
  systemButton->setFocusPolicy(Qt::NoFocus);
  menuBar()->setCornerWidget(systemButton, Qt::TopRightCorner);
}

void TfrmMainForm::ShowDownloadList(bool visible) { pnDownloadList_->ShowDownloadList(visible); }

void TfrmMainForm::MakeDownloadList() {
  pnDownloadList_ = new DownloadListPanel(engine_, pnBottom_, actions_.actClearFinishedTask,
                                          actions_.actClearAll);
  pnBottom_->layout()->addWidget(pnDownloadList_);
  pnDownloadList_->SetVisibilityHost(pnBottom_);
  connect(pnDownloadList_, &DownloadListPanel::taskLabelChanged, this, [this](const QString& text) {
    taskLabelChanged_ = true;
    lbDownloadProgress_->setText(text);
  });
  connect(pnDownloadList_, &DownloadListPanel::visibilityChanged, this, [this](bool visible) {
    if (visible) {
      const int stored = Read(settings_, key::DownloadListHeight);
      const int height = stored > 0 ? stored : kDownloadListHeight;
      const int total = spBottom_->height();
      spBottom_->setSizes({std::max(0, total - height), height});
    }
    actions_.DownloadList1->setChecked(visible);
  });
}

void TfrmMainForm::ApplyTabOrder() {
  const auto rank = [this](const QWidget* widget) {
    const auto within = [widget](const QWidget* group) {
      return group == widget || group->isAncestorOf(widget);
    };
    if (within(pnlSearch_)) return 0;
    // It hands the focus on to its tab bar: just before it, or Tab would lead back to the tab
    // bar from wherever it stood.
    if (widget == pcMain_) return 1;
    if (within(pcMain_->tabBar())) return 2;
    if (within(pcMain_)) return 3;
    if (within(pnPlayer_)) return 4;
    if (within(lbDownloadProgress_->parentWidget())) return 5;
    if (within(pnBottom_)) return 6;
    return 7;
  };
  QList<QWidget*> stops;
  for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
    if (widget->window() == this && (widget->focusPolicy() & Qt::TabFocus)) stops << widget;
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [&rank](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  for (qsizetype index = 1; index < stops.size(); ++index) {
    setTabOrder(stops[index - 1], stops[index]);
  }
}

void TfrmMainForm::acAboutExecute() {
  TfrmAboutForm about(this, engine_);
  about.exec();
}

void TfrmMainForm::acOptionExecute() {
  TfrmOptionForm options(this, engine_, folderPicker_,
                         [this](bool allUsers) { WMAppRestart(allUsers); });
  options.exec();
}

void TfrmMainForm::StartHidden() {
  if (!TrayAvailable()) showMinimized();
}

void TfrmMainForm::SetAlwaysOnTop(bool onTop) {
  alwaysOnTop_ = onTop;
  actions_.AlwaysOnTop1->setChecked(onTop);
  actions_.acAlwaysOnTop->setChecked(onTop);
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing the window's flags hides it.
  if (shown) show();
}

void TfrmMainForm::Open1Click() { ActivateInstance(); }

bool TfrmMainForm::TrayAvailable() const { return TrayIcon::Available(); }

// --- creation, first show, placement ---

void TfrmMainForm::ShowHomePages() {
  const std::string infoUrl = Read(settings_, key::URLInfoURL);
  const std::string fragment = "#" + infoUrl + "?" + engine_.BuildQueryParams();
  wbMain_->Navigate("file://" + settings_.ProgramDir() + "res/welcome.html" + fragment);
  if (infoUrl.empty()) return;
  wbHome_->Navigate(Read(settings_, key::URLHomeURL) + fragment);
  SetActivePage(MainPage::kResult);
}

void TfrmMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!firstShown_ && !isMinimized()) FormShow();
}

void TfrmMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Maximise does nothing: the width is fixed.
  if (event->type() == QEvent::WindowStateChange && isMaximized()) {
    QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
    return;
  }
  // Started minimised: the first show is when the window is restored.
  if (event->type() == QEvent::WindowStateChange && !firstShown_ && isVisible() && !isMinimized()) {
    FormShow();
  }
}

void TfrmMainForm::FormShow() {
  LoadWindowPlacement();
  spSkinData_.ApplySkin(Read(settings_, key::Skin));
  // A failed write keeps the value in memory; it goes out with the next write.
  if (Read(settings_, key::FirstTimeRun))
    static_cast<void>(Write(settings_, key::FirstTimeRun, false));
  engine_.AutoCheckForUpdate();
  firstShown_ = true;
  skinMenu_->FillSkinMenuItem();
  languageMenu_->FillLanguageMenuItem();
  pnlSearch_->cbKeyword().ShowPlaceholderIfEmpty();
  // Asked once the window is on the screen, so that the question stands over it.
  QTimer::singleShot(0, this, [this] {
    qCDebug(lcStart, "first shown");
    controller_->FormShow();
  });
}

// The place is the client area's corner, saved and applied as such: a window manager adds its
// frame around it, and the frame's corner applied as the client's would creep at every start.
void TfrmMainForm::LoadWindowPlacement() {
  const int left = Read(settings_, key::MainFormLeft, geometry().x());
  const int top = Read(settings_, key::MainFormTop, geometry().y());
  const int width = Read(settings_, key::MainFormWidth, Read(settings_, key::MainFormWidthDefault));
  const int height =
      Read(settings_, key::MainFormHeight, Read(settings_, key::MainFormHeightDefault));
  QSize size = this->size();
  if (width != 0 && height != 0) size = BoundedSize(QSize(width, height));
  QPoint place(left, top);
  // A place remembered from another screen set-up must not lose the window.
  if (!OnSomeScreen(QRect(place, size))) place = CentredOnPrimaryScreen(size);
  setGeometry(QRect(place, size));
}

QSize TfrmMainForm::BoundedSize(const QSize& size) const {
  return size.boundedTo(maximumSize()).expandedTo(minimumSize());
}

bool TfrmMainForm::PlacementMayBeSaved() const {
  return firstShown_ && isVisible() && !isMinimized();
}

void TfrmMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (PlacementMayBeSaved()) placementSave_.start();
}

void TfrmMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Without a window manager nothing holds the size limits against another client's resize.
  const QSize bounded = BoundedSize(size());
  if (bounded != size()) {
    QTimer::singleShot(0, this, [this] { resize(BoundedSize(size())); });
    return;
  }
  if (PlacementMayBeSaved()) placementSave_.start();
}

void TfrmMainForm::SaveWindowPlacement() {
  placementSave_.stop();
  SettingsBatch batch(settings_);
  // A failed write keeps the value in memory; it goes out with the next write.
  static_cast<void>(Write(settings_, key::MainFormLeft, geometry().x()));
  static_cast<void>(Write(settings_, key::MainFormTop, geometry().y()));
  static_cast<void>(Write(settings_, key::MainFormWidth, width()));
  static_cast<void>(Write(settings_, key::MainFormHeight, height()));
}

// --- pages and search panel ---

std::string TfrmMainForm::Caption() const { return windowTitle().toStdString(); }

std::string TfrmMainForm::KeywordText() const {
  return pnlSearch_->cbKeyword().currentText().toStdString();
}

void TfrmMainForm::SetKeywordText(const std::string& text) {
  pnlSearch_->cbKeyword().setEditText(ToQString(text));
}

void TfrmMainForm::SetKeywordItems(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << QString::fromStdString(item);
  pnlSearch_->cbKeyword().SetItems(list);
}

AdvancedSearchFields TfrmMainForm::AdvancedFields() const { return pnlSearch_->AdvancedFields(); }

void TfrmMainForm::SetActivePage(MainPage page) {
  // A switch by the program is no change by the user.
  const QSignalBlocker quiet(pcMain_);
  pcMain_->setCurrentIndex(TabIndex(page));
}

void TfrmMainForm::pcMainChange(int page) {
  if (page == TabIndex(MainPage::kCategory) && !controller_->CategoryListRequested()) {
    controller_->RequestCategoryList();
  }
}

bool TfrmMainForm::FilterKey(const QKeyEvent& key) {
  const auto which = [&key] {
    switch (key.key()) {
      case Qt::Key_F5: return BrowserKey::kF5;
      case Qt::Key_Backspace: return BrowserKey::kBackspace;
      case Qt::Key_Shift: return BrowserKey::kShift;
      case Qt::Key_Up: return BrowserKey::kUp;
      case Qt::Key_Down: return BrowserKey::kDown;
      default: return BrowserKey::kOther;
    }
  }();
  const bool released = key.type() == QEvent::KeyRelease;
  // A held arrow repeats its release as well; only the last one, the real one, steps.
  if (released && key.isAutoRepeat() && (which == BrowserKey::kUp || which == BrowserKey::kDown)) {
    return true;
  }
  return controller_->ResultBrowserWindowProc(
      which, released ? KeyTransition::kReleased : KeyTransition::kPressed);
}

void TfrmMainForm::ClearKeywordHistoryChosen() {
  // A failed write keeps the value in memory; it goes out with the next write.
  static_cast<void>(ClearKeywordHistory(settings_));
  SetKeywordItems(FillKeywordList(settings_));
}

void TfrmMainForm::smLanguageChangeLanguage() {
  setWindowTitle(
      ToQString(MainFormCaption(engine_.GetLangText(langkey::strAppName), settings_.AppVer())));
  // The task bar shows the icon name.
  setWindowIconText(windowTitle());
  const LangData::SectionTexts& resStrings =
      engine_.Language().Current().Section(langkey::kResString);
  pageLook_->SetTexts(resStrings);
  player_->SetTexts(TextsWithPrefix(resStrings, "PLAYER_"));
  pnDownloadList_->SetTexts(TextsWithPrefix(resStrings, "LIST_"));
  // The button shows only an icon: its hint from the language is what a screen reader says.
  auto* systemButton = findChild<QToolButton*>("btnSystemMenu");
  systemButton->setAccessibleName(systemButton->toolTip());
  KeywordBox& box = pnlSearch_->cbKeyword();
  const QString placeholder = ToQString(engine_.GetLangText(langkey::BLANKKEYWORD_TEXT));
  box.SetPlaceholderText(placeholder);
  box.SetClearItemText(ToQString(engine_.GetLangText(langkey::CLEAR_KEYWORD)));
  // The running-task count keeps its words until the next change of a task.
  if (!taskLabelChanged_) {
    lbDownloadProgress_->setText(ToQString(engine_.GetLangText(langkey::MSG_NO_TASK)));
  }
  NameFieldsByTheirLabels(*this);
  pcMain_->tabBar()->setAccessibleName(ToQString(engine_.GetLangText(langkey::MSG_PAGE_TABS)));
  for (int page = 0; page < pcMain_->count(); ++page) {
    pcMain_->widget(page)->findChild<PageBrowser*>()->setAccessibleName(pcMain_->tabText(page));
  }
}

// --- closing and the requests of a second start ---

int TfrmMainForm::WMAppQueryId() { return Read(settings_, key::AppID); }

void TfrmMainForm::WMAppExit() {
  exitRequested_ = true;
  close();
}

void TfrmMainForm::WMEndSession() {
  controller_->SessionEnding();
  WMAppExit();
}

void TfrmMainForm::WMAppRestart(bool allUsers) {
  RestartWithScope(settings_, allUsers);
  WMAppExit();
}

void TfrmMainForm::WMCopyData(const std::string& data) {
  // What a running instance should do with a handed-over document is not settled; it is only
  // traced.
  qCDebug(lcInstance, "copy data %zu bytes: %s", data.size(),
          BytesToHex(data.data(), data.size()).c_str());
}

int TfrmMainForm::AddHandedDownload(const std::string& data) {
  const auto handed = DecodeHandedDownload(data);
  if (!handed) return kHandedDownloadUnreadable;
  PresetPrepareDownloadView dialog(handed->preset);
  const BeginDownloadResult result = controller_->BeginDownload(handed->song, dialog);
  qCDebug(lcInstance, "handed download %s: outcome %d", handed->song.Id.c_str(),
          static_cast<int>(result.outcome));
  return static_cast<int>(result.outcome);
}

void TfrmMainForm::ActivateInstance() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (!exitRequested_) {
    // Without a tray the window could not be found again, so it only goes to the task bar.
    if (TrayAvailable()) {
      hide();
    } else {
      showMinimized();
    }
    return;
  }
  if (!controller_->FormCloseQuery(exitRequested_)) return;
  event->accept();
  QApplication::quit();
}

}  // namespace tunevale
