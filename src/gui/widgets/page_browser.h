#pragma once

#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <string>

#include "views/browser_view.h"

class QKeyEvent;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace tunevale {

// One of the main window's page browsers: no context menu, no drops, no text selection, no
// Ctrl shortcuts. Every navigation is shown to OnBeforeNavigate first, which may cancel it;
// `xmd:` command links never load. A page that fails to load gives way to the loading page's
// failure state.
class PageBrowser final : public QWebEngineView, public BrowserView {
  Q_OBJECT

 public:
  // failurePage: the loading page, whose "#failed=REASON" tells why a page is missing.
  PageBrowser(QWebEngineProfile& profile, QUrl failurePage, QWidget* parent = nullptr);
  ~PageBrowser() override;

  // The address as the page asked for it; true cancels the navigation.
  std::function<bool(const std::string& url)> OnBeforeNavigate;
  // Key presses and releases meant for the page; true swallows the key.
  std::function<bool(const QKeyEvent& key)> OnKey;

  // Only web pages and the program's own files are opened; any other address shows the
  // failure state.
  void Navigate(const std::string& url) override;
  void LoadHtml(const std::string& html) override;
  void ExecScript(const std::string& statement) override;

 signals:
  // The engine made the widget it draws in and takes the focus with (the view's focus proxy);
  // the window's Tab order is set again with it.
  void EngineWidgetReady();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void ShowFailure(const QString& reason);
  void PageLoadingChanged(const QWebEngineLoadingInfo& info);

  QUrl failurePage_;
  // Pages too large for an in-memory address are shown from a file here.
  std::unique_ptr<QTemporaryDir> largePages_;
};

}  // namespace tunevale
