#pragma once

#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>

#include <memory>
#include <string>

#include "views/browser_view.h"

class QKeyEvent;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;

namespace tunevale {

// One of the main window's page browsers: no context menu, no drops, no text selection, no
// Ctrl shortcuts. `xmd:` command links never load; they are handed on as commandRequested.
// A page that fails to load gives way to the loading page's failure state. Its engine page is
// made when the browser is first shown or given a page: one never opened costs none.
class PageBrowser final : public QWebEngineView, public BrowserView {
  Q_OBJECT

 public:
  // Sees the keys meant for the page before the page does.
  class KeyFilter {
   public:
    // A key press or release; true swallows the key.
    virtual bool FilterKey(const QKeyEvent& key) = 0;

   protected:
    ~KeyFilter() = default;
  };

  // failurePage: the loading page, whose "#failed=REASON" tells why a page is missing.
  // keys: none lets every key but the Ctrl shortcuts through; it must outlive the browser.
  PageBrowser(QWebEngineProfile& profile, QUrl failurePage, KeyFilter* keys = nullptr,
              QWidget* parent = nullptr);
  ~PageBrowser() override;

  // Only web pages and the program's own files are opened; any other address shows the
  // failure state.
  void Navigate(const std::string& url) override;
  void LoadHtml(const std::string& html) override;
  void ExecScript(const std::string& statement) override;

  // The engine page, made now if it was not yet. QWebEngineView::page() would make one of the
  // default profile instead: call this one.
  QWebEnginePage& Page();
  bool HasPage() const { return page_ != nullptr; }

 signals:
  // A command link, with the address as the page asked for it.
  void commandRequested(const std::string& url);
  // The engine made the widget it draws in and takes the focus with (the view's focus proxy);
  // the window's Tab order is set again with it.
  void engineWidgetReady();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void ShowFailure(const QString& reason);
  void PageLoadingChanged(const QWebEngineLoadingInfo& info);

  QWebEngineProfile& profile_;
  QWebEnginePage* page_ = nullptr;
  QUrl failurePage_;
  KeyFilter* keys_;
  // Pages too large for an in-memory address are shown from a file here.
  std::unique_ptr<QTemporaryDir> largePages_;
};

}  // namespace tunevale
