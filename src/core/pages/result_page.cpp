#include "pages/result_page.h"

#include "pages/result_entries.h"
#include "pages/yew_tpl.h"
#include "search/result_scraping.h"
#include "search/result_values.h"
#include "util/name_value_index.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

// The alternating row shade, carried over from the suggestions to the result entries.
class RowShade {
 public:
  const char* Next(const char* white, const char* gray) {
    const char* shade = gray_ ? gray : white;
    gray_ = !gray_;
    return shade;
  }

 private:
  bool gray_ = false;
};

void SetEntries(TYewTpl& tpl, const std::vector<ResultEntry>& entries, const std::string& appPath) {
  RowShade shade;
  for (const ResultEntry& entry : entries) {
    tpl.BeginBlock(entry.suggested ? "suggest" : "youtube");
    tpl.SetVar("YT_TITLE", entry.title);
    tpl.SetVar("YT_TITLE_URL", GetHtmlFixedStr(entry.title));
    tpl.SetVar("YT_ID", CommandLinkValue(entry.id));
    tpl.SetVar("RUN_TIME", entry.runtime);
    tpl.SetVar("YT_LONG", CommandLinkValue(entry.seconds));
    tpl.SetVar("APP_PATH", appPath);
    tpl.SetVar("POPULARITY", HtmlEscape(entry.popularity));
    tpl.SetVar("ID", std::to_string(entry.entry));
    if (entry.suggested) {
      tpl.SetVar("SUGGESTTAB_CLASS", shade.Next("suggesttab_white", "suggesttab_gray"));
    } else {
      tpl.SetVar("DOWNLOADTAB_CLASS", shade.Next("downloadtab_white", "downloadtab_gray"));
    }
    tpl.EndBlock();
  }
}

// The site's pager as it stands: the current page has no link of its own, so its number goes
// to the instance of the page after it. On the last page no such instance comes; the number
// then goes to LAST_CURRENTPAGE, for the template to show after the links.
void SetPageLinks(TYewTpl& tpl, const NameValueIndex& record) {
  const std::string_view current = record.Value("CURRENT_PAGE");
  bool currentShown = false;
  for (size_t n = 0;; ++n) {
    const std::string_view page = record.Item("PAGE", n);
    if (page.empty()) {
      if (n > 0 && !currentShown && SafeStrToInt(current, 0) > 0) {
        tpl.SetVar("LAST_CURRENTPAGE", HtmlEscape(current));
      }
      return;
    }
    tpl.BeginBlock("pages");
    tpl.SetVar("PAGE", HtmlEscape(page));
    if (page == "Previous") {
      tpl.SetVar("PAGE_ID", std::to_string(int64_t{SafeStrToInt(current, 1)} - 1));
    } else if (page == "Next") {
      tpl.SetVar("PAGE_ID", std::to_string(int64_t{SafeStrToInt(current, 0)} + 1));
    } else {
      if (int64_t{SafeStrToInt(page, 0)} - 1 == SafeStrToInt(current, 0)) {
        tpl.SetVar("CURRENTPAGE", HtmlEscape(current));
        currentShown = true;
      }
      tpl.SetVar("PAGE_ID", CommandLinkValue(page));
    }
    tpl.EndBlock();
  }
}

}  // namespace

RenderedPage GetHtmlResult(NameValueList& record, const std::string& templatePath,
                           std::string_view appFolder) {
  TYewTpl tpl;
  if (Status loaded = tpl.LoadTemplate(templatePath); !loaded) return {std::move(loaded), {}};
  const std::string appPath = IncludeTrailingSlash(appFolder);
  ResultPageEntries page;
  {
    // The index reads the lines the record has now; the two counts are appended after it.
    const NameValueIndex index(record);
    const std::string_view searchCount = index.Value("SEARCHCOUNT");
    const size_t strong = searchCount.find("<strong>");
    tpl.SetVar("SC_KEY", index.Value("SEARCHKEY"));
    tpl.SetVar("TOPBANNERINFO", index.Value("TOPBANNERINFO"));
    tpl.SetVar("BOTTOMBANNERINFO", index.Value("BOTTOMBANNERINFO"));
    tpl.SetVar("SEARCHCOUNT",
               strong == std::string_view::npos ? searchCount : searchCount.substr(strong));
    tpl.SetVar("APP_PATH", appPath);

    page = ReadResultPageEntries(index);
    SetEntries(tpl, page.entries, appPath);
    SetPageLinks(tpl, index);
    // A page read only in part says so, and how many of its entries are shown.
    if (const std::string_view shown = index.Value(kCutShortName); !shown.empty()) {
      tpl.BeginBlock("cutshort");
      tpl.SetVar("SHOWN", HtmlEscape(shown));
      tpl.EndBlock();
    }
  }
  record.Add("SCOUNT=" + std::to_string(page.suggestionCount));
  record.Add("VCOUNT=" + std::to_string(page.entryCount));
  tpl.Parse();
  return {Status::Ok(), std::move(tpl).Output()};
}

}  // namespace tunevale
