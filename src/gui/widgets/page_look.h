#pragma once

#include <QJsonObject>
#include <QList>

#include "i18n/lang_data.h"

class QWebEngineProfile;

namespace tunevale {

class PageBrowser;

// What the program's own pages take from the window: the language's page texts (the names
// "PAGE_..." of the ResString section, put into the elements that name them with data-text or
// data-title) and whether the skin wants dark pages (the class "dark" on the root element).
// A script in every page of the profile applies them once the document is read.
class PageLook {
 public:
  PageLook(QWebEngineProfile& profile, QList<PageBrowser*> browsers);

  void SetTexts(const LangData::SectionTexts& resStrings);
  void SetDark(bool dark);

 private:
  // New pages get the script; the pages already shown run it at once.
  void Install();

  QWebEngineProfile& profile_;
  QList<PageBrowser*> browsers_;
  QJsonObject texts_;
  bool dark_ = false;
};

}  // namespace tunevale
