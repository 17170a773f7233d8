#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pages/url_info.h"

namespace tunevale {

// Links in the program's pages use the scheme "xmd:" to ask for a command instead of a page:
//   xmd:ACTION=Play&ID=…&TITLE=…&LONG=…&PID=…   preview an entry
//   xmd:ACTION=Download&ID=…&TITLE=…&LONG=…&PID=…   download it
//   xmd:ACTION=FlipPage&PAGE=…   another page of the current search
//   xmd:ACTION=Search&KEYWORD=…   a new search
//   xmd:ACTION=Categories&CATEGORYID=…&CATEGORYPAGE=…   a category's keyword list
//   xmd:ACTION=Category   the category list again
// Parameters are taken after the first "?" (if any) and then after the first ":"; they are
// split at every "&" into NAME=VALUE items (names in any case, values form-URL-decoded, the
// last of a name counts, an empty value or one that cannot be decoded counts as absent).
// "TITLE" is encoded twice by the page.

enum class PageCommandKind {
  kNotACommand,         // not an "xmd:" address: the browser goes on as usual
  kRunCommand,          // RunPageCommand with `record`; Action 0 lets the browser go on
  kOpenCategoryPage,    // OpenCategoryPage with categoryId and categoryPage
  kReloadCategoryList,  // the loading page in the category browser, then RequestCategoryList
};

struct PageCommand {
  PageCommandKind kind = PageCommandKind::kNotACommand;
  TUrlInfo record;
  std::optional<int> playIndex;               // Play: the entry now previewed
  std::optional<std::string> currentKeyword;  // Search: the keyword now searched for
  std::string categoryId;                     // as the link has them
  std::string categoryPage;
  bool cancel = false;  // whether the browser's navigation is cancelled
};

// What a navigation to `url` asks for, given the keyword of the search shown. The record of a
// command starts empty; SC_Key is the current keyword (the new one for Search). Its Title is
// the "TITLE" parameter decoded once more (kept as decoded once when that fails), with HTML
// entities decoded.
PageCommand ParsePageCommand(std::string_view url, std::string_view currentKeyword);

// RunPageCommand's answer for Cancel: true for the commands it runs.
bool RunPageCommandCancels(const TUrlInfo& record);

// The page script statements that mark an entry of the result page: previewed, and queued
// for download.
std::string ShowIconScript(int entry);
std::string ShowDIconScript(int entry);

}  // namespace tunevale
