#pragma once

#include <string>
#include <string_view>

#include "pages/rendered_page.h"
#include "util/name_value_list.h"

namespace tunevale {

// The category list page from the category service's answer, with the template named by the
// language text "CategoryFileTpl": a block "categories" per category with APP_PATH,
// CATEGORY_NAME (a "/" in the name stands for " & "; the name is then form-URL-decoded) and
// ID (the category's number). The category "More & Other" always comes last; its ID is 0 when
// the service sent none of that name. A name whose encoding is broken fails the rendering.
RenderedPage GetCategoryResultHtml(const NameValueList& categoryList,
                                   const std::string& templatePath, std::string_view appFolder);

// The keyword list of one category page, with the template named by "KeywordListFileTpl": a
// block "keywords" with KEYWORD per song name found, then five blocks "pages" whose PAGE is
// the program's own link to pages 1 to 5 of the category, the shown one in bold and unlinked.
RenderedPage GetKeywordResultHtml(const NameValueList& categoryList, int categoryId,
                                  int categoryPage, const std::string& templatePath);

}  // namespace tunevale
