/*
 * Keeps one user script named "page-look" in the profile that toggles the class "dark" on the root
 * element and fills elements tagged data-text or data-title from a table of texts. The constructor
 * and both setters rebuild the script from the current texts and dark flag, replace the profile's
 * copy, and run the same source at once in each listed browser that already has its engine page.
 */
#include "gui/widgets/page_look.h"

#include <QJsonDocument>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "gui/i18n/qt_text.h"
#include "gui/widgets/page_browser.h"

namespace tunevale {

namespace {

constexpr char kScriptName[] = "page-look";
constexpr char kTextPrefix[] = "PAGE_";

// %1: the texts by name, %2: true for dark pages.
constexpr char kLookScript[] = R"JS((function () {
  var texts = %1;
  document.documentElement.classList.toggle("dark", %2);
  document.querySelectorAll("[data-text]").forEach(function (element) {
    var text = texts[element.dataset.text];
    if (text !== undefined) element.textContent = text;
  });
  document.querySelectorAll("[data-title]").forEach(function (element) {
    var text = texts[element.dataset.title];
    if (text !== undefined) element.title = text;
  });
})();)JS";

}  // namespace

PageLook::PageLook(QWebEngineProfile& profile, QList<PageBrowser*> browsers)
    : profile_(profile), browsers_(std::move(browsers)) {
  Install();
}

void PageLook::SetTexts(const LangData::SectionTexts& resStrings) {
  // Cleared first, so a name the new language lacks is dropped rather than kept from the old one.
  texts_ = {};
  const QHash<QString, QString> texts = TextsWithPrefix(resStrings, kTextPrefix);
  for (auto text = texts.begin(); text != texts.end(); ++text) texts_.insert(text.key(), *text);
  Install();
}

void PageLook::SetDark(bool dark) {
  dark_ = dark;
  Install();
}

void PageLook::Install() {
  // The texts go into the script as a compact JSON object literal, so quotes and other special
  // characters in them arrive escaped.
  const QString source =
      QString::fromLatin1(kLookScript)
          .arg(QString::fromUtf8(QJsonDocument(texts_).toJson(QJsonDocument::Compact)),
               dark_ ? QStringLiteral("true") : QStringLiteral("false"));
  QWebEngineScriptCollection* scripts = profile_.scripts();
  // Every script of this name is removed first, so pages get only the newest look and never an old
  // copy as well.
  for (const QWebEngineScript& old : scripts->find(kScriptName)) scripts->remove(old);
  QWebEngineScript script;
  script.setName(kScriptName);
  // DocumentReady means the tagged elements exist when it runs; ApplicationWorld keeps its
  // variables apart from the page's own scripts.
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setSourceCode(source);
  scripts->insert(script);
  // The profile's script reaches pages made later.
  for (PageBrowser* browser : browsers_) {
    // A browser without a page is not made one here; it will take the profile's script when its
    // page is made.
    if (browser->HasPage())
      browser->Page().runJavaScript(source, QWebEngineScript::ApplicationWorld);
  }
}

}  // namespace tunevale
