/*
 * Registers the "xmd" scheme with the engine and builds the off-the-record profile the page
 * browsers share, whose handler for that scheme fails each request it receives.
 */
#include "gui/widgets/page_scheme.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace tunevale {

namespace {

constexpr char kCommandScheme[] = "xmd";

// Commands are taken from the navigation request; the address itself shows nothing.
class CommandSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    // An xmd request that reaches the engine is aborted, so such an address loads nothing.
    job->fail(QWebEngineUrlRequestJob::RequestAborted);
  }
};

}  // namespace

void RegisterPageCommandScheme() {
  QWebEngineUrlScheme scheme(kCommandScheme);
  // Path syntax: the address has no host part, so everything after "xmd:" is one path.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* CreatePageProfile(QObject* parent) {
  auto* profile = new QWebEngineProfile(parent);  // no storage name: off the record
  // Memory cache and no persistent cookies keep the profile from writing any of it to disk.
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  // The handler is parented to the profile and lives as long as it does.
  profile->installUrlSchemeHandler(kCommandScheme, new CommandSchemeHandler(profile));
  return profile;
}

}  // namespace tunevale
