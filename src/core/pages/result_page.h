#pragma once

#include <string>
#include <string_view>

#include "pages/rendered_page.h"
#include "util/name_value_list.h"

namespace tunevale {

// Renders the result record of a search with the result page template (the program folder +
// the language text "ResultFileTpl"). The page lists the suggestions, then the result entries
// that do not repeat a suggestion, then the site's pager links.
//
// Template data: at the top level SC_KEY, TOPBANNERINFO, BOTTOMBANNERINFO, SEARCHCOUNT (from
// its first "<strong>" on) and APP_PATH (the program folder with its final "/"); a block
// "suggest" per suggestion and "youtube" per result entry, each with YT_ID, YT_TITLE,
// YT_TITLE_URL, RUN_TIME, YT_LONG, APP_PATH, POPULARITY, ID and SUGGESTTAB_CLASS or
// DOWNLOADTAB_CLASS (white and gray by turns, over both kinds); a block "pages" per pager link
// with PAGE, PAGE_ID and, where it stands, CURRENTPAGE.
//
// ID is the entry number: one count over the suggestions and then the result entries, where
// a left-out entry still uses up its number. Rendering appends "SCOUNT" (the number of
// suggestions) and "VCOUNT" (suggestions plus result entries, left-out ones included) to the
// record, by which the preview maps an entry number back to its lines. When the template
// cannot be loaded nothing is appended.
RenderedPage GetHtmlResult(NameValueList& record, const std::string& templatePath,
                           std::string_view appFolder);

}  // namespace tunevale
