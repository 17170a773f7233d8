#include "gui/widgets/page_browser.h"

#include <QChildEvent>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QQuickWidget>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace tunevale {

namespace {

// setHtml() hands the text over as a data address, which may not exceed 2 MB.
constexpr qsizetype kLargestInlinePage = 1'500'000;
// Chromium's code for a load that was replaced by another one.
constexpr int kLoadAborted = -3;

const char kNoSelectionScript[] = R"((function () {
  var style = document.createElement("style");
  style.textContent = "*:not(input):not(textarea) { -webkit-user-select: none; user-select: none; }";
  (document.head || document.documentElement).appendChild(style);
})();)";

bool IsOpenableAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "file");
}

class PageBrowserPage final : public QWebEnginePage {
 public:
  PageBrowserPage(QWebEngineProfile& profile, PageBrowser& browser)
      : QWebEnginePage(&profile, &browser), browser_(browser) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (url.scheme().compare("xmd", Qt::CaseInsensitive) != 0) return true;
    emit browser_.commandRequested(url.toString(QUrl::FullyEncoded).toStdString());
    return false;
  }

  // Page script errors are the page's own business.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}

 private:
  PageBrowser& browser_;
};

}  // namespace

PageBrowser::PageBrowser(QWebEngineProfile& profile, QUrl failurePage, KeyFilter* keys,
                         QWidget* parent)
    : QWebEngineView(parent), profile_(profile), failurePage_(std::move(failurePage)), keys_(keys) {
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  // A Tab stop of its own, so that the window can give it its place in the Tab order; the
  // engine's widget takes the focus for it.
  setFocusPolicy(Qt::StrongFocus);
}

PageBrowser::~PageBrowser() {
  // The page goes before the view it reports to.
  delete page_;
}

QWebEnginePage& PageBrowser::Page() {
  if (page_) return *page_;
  page_ = new PageBrowserPage(profile_, *this);
  QWebEngineSettings* settings = page_->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  // The welcome page, a local file, shows the information page of the web service.
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  QWebEngineScript noSelection;
  noSelection.setName("no-selection");
  noSelection.setInjectionPoint(QWebEngineScript::DocumentReady);
  noSelection.setWorldId(QWebEngineScript::ApplicationWorld);
  noSelection.setSourceCode(kNoSelectionScript);
  page_->scripts().insert(noSelection);
  setPage(page_);
  connect(page_, &QWebEnginePage::loadingChanged, this, &PageBrowser::PageLoadingChanged);
  return *page_;
}

void PageBrowser::showEvent(QShowEvent* event) {
  Page();
  QWebEngineView::showEvent(event);
}

void PageBrowser::Navigate(const std::string& url) {
  const QUrl address(QString::fromStdString(url));
  if (!IsOpenableAddress(address)) {
    ShowFailure(tr("This address cannot be shown here."));
    return;
  }
  Page().setUrl(address);
}

void PageBrowser::LoadHtml(const std::string& html) {
  const QByteArray bytes = QByteArray::fromStdString(html);
  if (bytes.size() <= kLargestInlinePage) {
    Page().setHtml(QString::fromUtf8(bytes));
    return;
  }
  if (!largePages_) largePages_ = std::make_unique<QTemporaryDir>();
  QFile file(largePages_->filePath("page.html"));
  if (!largePages_->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes) != bytes.size()) {
    ShowFailure(tr("The page is too large to be shown."));
    return;
  }
  file.close();
  // A new address each time, so the engine reads the file again.
  QUrl address = QUrl::fromLocalFile(file.fileName());
  address.setQuery(QString::number(QDateTime::currentMSecsSinceEpoch()));
  Page().setUrl(address);
}

void PageBrowser::ExecScript(const std::string& statement) {
  if (!page_) return;  // no document to run in
  page_->runJavaScript(QString::fromStdString(statement), QWebEngineScript::MainWorld);
}

void PageBrowser::ShowFailure(const QString& reason) {
  QUrl address = failurePage_;
  address.setFragment("failed=" + QString::fromLatin1(QUrl::toPercentEncoding(reason)),
                      QUrl::StrictMode);
  Page().setUrl(address);
}

void PageBrowser::PageLoadingChanged(const QWebEngineLoadingInfo& info) {
  if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
  if (info.errorCode() == kLoadAborted &&
      info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
    return;
  }
  if (info.url().adjusted(QUrl::RemoveFragment) == failurePage_.adjusted(QUrl::RemoveFragment)) {
    return;  // the failure page itself is missing: a blank page rather than a loop
  }
  ShowFailure(info.errorString());
}

void PageBrowser::childEvent(QChildEvent* event) {
  // The engine draws and takes keys in a child widget that it makes when it needs one.
  if (event->added() && event->child()->isWidgetType()) {
    event->child()->installEventFilter(this);
    static_cast<QWidget*>(event->child())->setAcceptDrops(false);
  }
  // Made in full only once it is polished.
  if (event->polished()) {
    if (auto* quick = qobject_cast<QQuickWidget*>(event->child())) {
      // It renders through a hidden window of its own, which a screen reader would list as a
      // top-level frame "Offscreen"; the window is never shown, and popups are left out.
      quick->quickWindow()->setFlag(Qt::Popup);
    }
    emit engineWidgetReady();
  }
  QWebEngineView::childEvent(event);
}

bool PageBrowser::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.modifiers() & Qt::ControlModifier) return true;
    if (keys_ && keys_->FilterKey(key)) return true;
  } else if (type == QEvent::ShortcutOverride) {
    // Ctrl shortcuts stay off in the page and do not reach the window's menus either.
    if (static_cast<const QKeyEvent&>(*event).modifiers() & Qt::ControlModifier) {
      event->accept();
      return true;
    }
  } else if (type == QEvent::DragEnter || type == QEvent::Drop) {
    event->ignore();
    return true;
  }
  return QWebEngineView::eventFilter(watched, event);
}

}  // namespace tunevale
