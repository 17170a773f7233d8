#include "pages/result_page.h"

#include <cstdio>
#include <unordered_set>

#include "pages/yew_tpl.h"
#include "search/result_values.h"
#include "search/suggestions.h"
#include "util/name_value_index.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

std::string MinutesAndSeconds(std::string_view seconds) {
  const int total = SafeStrToInt(seconds, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d", total / 60, total % 60);
  return text;
}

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

void SetSuggestions(TYewTpl& tpl, const std::vector<Suggestion>& suggestions,
                    const std::string& appPath, int& entry, RowShade& shade) {
  for (const Suggestion& suggestion : suggestions) {
    tpl.BeginBlock("suggest");
    tpl.SetVar("YT_TITLE", suggestion.title);
    tpl.SetVar("YT_TITLE_URL", GetHtmlFixedStr(suggestion.title));
    tpl.SetVar("YT_ID", suggestion.id);
    tpl.SetVar("RUN_TIME", MinutesAndSeconds(suggestion.seconds));
    tpl.SetVar("YT_LONG", suggestion.seconds);
    tpl.SetVar("APP_PATH", appPath);
    tpl.SetVar("POPULARITY", "50");
    tpl.SetVar("ID", std::to_string(entry++));
    tpl.SetVar("SUGGESTTAB_CLASS", shade.Next("suggesttab_white", "suggesttab_gray"));
    tpl.EndBlock();
  }
}

// Returns the number of "LIST" entries, left-out ones included.
int SetResultEntries(TYewTpl& tpl, const NameValueIndex& record,
                     const std::vector<Suggestion>& suggestions, const std::string& appPath,
                     int& entry, RowShade& shade) {
  std::unordered_set<std::string_view> suggested;
  for (const Suggestion& suggestion : suggestions) suggested.insert(suggestion.id);
  int count = 0;
  for (size_t n = 0;; ++n, ++count) {
    const std::string_view id = record.Item("LIST", n);
    if (id.empty()) return count;
    if (suggested.contains(id)) {
      ++entry;
      continue;
    }
    const std::string_view title = record.Item("TITLE", n);
    const std::string_view runtime = record.Item("RUNTIME", n);
    tpl.BeginBlock("youtube");
    tpl.SetVar("YT_TITLE", title);
    tpl.SetVar("YT_TITLE_URL", GetHtmlFixedStr(title));
    tpl.SetVar("RUN_TIME", runtime);
    tpl.SetVar("YT_ID", id);
    tpl.SetVar("YT_LONG", GetRuntimeLong(runtime));
    tpl.SetVar("APP_PATH", appPath);
    tpl.SetVar("POPULARITY", ReplaceAll(record.Item("POP", n), ".", ""));
    tpl.SetVar("ID", std::to_string(entry++));
    tpl.SetVar("DOWNLOADTAB_CLASS", shade.Next("downloadtab_white", "downloadtab_gray"));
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
        tpl.SetVar("LAST_CURRENTPAGE", current);
      }
      return;
    }
    tpl.BeginBlock("pages");
    tpl.SetVar("PAGE", page);
    if (page == "Previous") {
      tpl.SetVar("PAGE_ID", std::to_string(int64_t{SafeStrToInt(current, 1)} - 1));
    } else if (page == "Next") {
      tpl.SetVar("PAGE_ID", std::to_string(int64_t{SafeStrToInt(current, 0)} + 1));
    } else {
      if (int64_t{SafeStrToInt(page, 0)} - 1 == SafeStrToInt(current, 0)) {
        tpl.SetVar("CURRENTPAGE", current);
        currentShown = true;
      }
      tpl.SetVar("PAGE_ID", page);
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
  int entry = 0;
  int suggestionCount = 0;
  int listCount = 0;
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

    RowShade shade;
    const std::vector<Suggestion> suggestions = ReadSuggestions(index);
    SetSuggestions(tpl, suggestions, appPath, entry, shade);
    suggestionCount = static_cast<int>(suggestions.size());
    listCount = SetResultEntries(tpl, index, suggestions, appPath, entry, shade);
    SetPageLinks(tpl, index);
  }
  record.Add("SCOUNT=" + std::to_string(suggestionCount));
  record.Add("VCOUNT=" + std::to_string(suggestionCount + listCount));
  tpl.Parse();
  return {Status::Ok(), std::move(tpl).Output()};
}

}  // namespace tunevale
