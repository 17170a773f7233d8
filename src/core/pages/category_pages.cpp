/*
 * Renders the category list, and the keyword list of one category, into HTML through a template,
 * reading counts and entries from a name-value record. A template that fails to load returns its
 * status and no HTML, and a category name that is not valid form-URL encoding fails the whole
 * page.
 */
#include "pages/category_pages.h"

#include <algorithm>

#include "pages/yew_tpl.h"
#include "util/name_value_index.h"
#include "util/paths.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr std::string_view kMoreAndOther = "More & Other";
constexpr int kCategoryPageLinks = 5;

// A count read from the record, bounded by the record's size: a list cannot name more entries
// than it has lines, and a lying count must not make the page endless.
int BoundedCount(const NameValueIndex& index, std::string_view name, size_t lines) {
  // Example: a record of 12 lines that claims 500 categories yields 12; a value SafeStrToInt
  // cannot read falls back to 0, and a negative one becomes 0.
  return std::clamp(SafeStrToInt(index.Value(name), 0), 0, static_cast<int>(lines));
}

void AddCategory(TYewTpl& tpl, const std::string& appPath, std::string_view name, int id) {
  tpl.BeginBlock("categories");
  tpl.SetVar("APP_PATH", appPath);
  tpl.SetVar("CATEGORY_NAME", name);
  tpl.SetVar("ID", std::to_string(id));
  tpl.EndBlock();
}

std::string PageLink(int categoryId, int page, int shownPage) {
  const std::string number = std::to_string(page);
  // The page being shown is bold and not a link.
  if (page == shownPage) return "<b>" + number + "</b>";
  return "<a href=\"xmd:ACTION=Categories&CATEGORYID=" + std::to_string(categoryId) +
         "&CATEGORYPAGE=" + number + "\">" + number + "</a>";
}

}  // namespace

RenderedPage GetCategoryResultHtml(const NameValueList& categoryList,
                                   const std::string& templatePath, std::string_view appFolder) {
  TYewTpl tpl;
  if (Status loaded = tpl.LoadTemplate(templatePath); !loaded) return {std::move(loaded), {}};
  const std::string appPath = IncludeTrailingSlash(appFolder);
  const NameValueIndex index(categoryList);
  const int count = BoundedCount(index, "categories_count", categoryList.Count());
  int moreAndOther = 0;
  for (int i = 0; i < count; ++i) {
    // Slashes become " & " before the comparison, so a record name "More/Other" matches
    // kMoreAndOther.
    const std::string name = ReplaceAll(index.Value(std::to_string(i) + "_name"), "/", " & ");
    // The More & Other entry is held back and added last, wherever it stood; its id is the index
    // where it stood, or 0 when the record has none.
    if (name == kMoreAndOther) {
      moreAndOther = i;
      continue;
    }
    const auto decoded = FormUrlDecode(name);
    if (!decoded) {
      return {Status::Error("The name of category " + std::to_string(i) + " (" + name +
                            ") is not valid form-URL encoding."),
              {}};
    }
    AddCategory(tpl, appPath, *decoded, i);
  }
  // There is always one block for More & Other, even when the record lists no categories.
  AddCategory(tpl, appPath, kMoreAndOther, moreAndOther);
  tpl.Parse();
  return {Status::Ok(), std::move(tpl).Output()};
}

RenderedPage GetKeywordResultHtml(const NameValueList& categoryList, int categoryId,
                                  int categoryPage, const std::string& templatePath) {
  TYewTpl tpl;
  if (Status loaded = tpl.LoadTemplate(templatePath); !loaded) return {std::move(loaded), {}};
  const NameValueIndex index(categoryList);
  const int count = BoundedCount(index, "KEYWORD_COUNT", categoryList.Count());
  for (int i = 0; i < count; ++i) {
    tpl.BeginBlock("keywords");
    tpl.SetVar("KEYWORD", index.Item("KEYWORD_", static_cast<size_t>(i)));
    tpl.EndBlock();
  }
  // There are always five page links, whatever the number of keywords; a categoryPage outside 1 to
  // 5 makes none of them bold.
  for (int page = 1; page <= kCategoryPageLinks; ++page) {
    tpl.BeginBlock("pages");
    tpl.SetVar("PAGE", PageLink(categoryId, page, categoryPage));
    tpl.EndBlock();
  }
  tpl.Parse();
  return {Status::Ok(), std::move(tpl).Output()};
}

}  // namespace tunevale
