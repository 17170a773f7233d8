/*
 * Turns a navigation address into a PageCommand. Parameters are parsed once. Categories and
 * Category return early with only their kind, link values and cancel set. Every other action fills
 * a TUrlInfo record, and its cancel answer comes from RunPageCommandCancels. The two script
 * helpers build the statements that mark entries on the result page.
 */
#include "pages/page_command.h"

#include "search/result_values.h"
#include "util/name_value_list.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

struct NamedAction {
  std::string_view name;
  uint8_t code;
};

// The actions a record can carry. Any other action name, an absent one included, maps to
// kActionNone, which leaves cancel false.
constexpr NamedAction kRecordActions[] = {
    {"Play", kActionPlay},
    {"Download", kActionDownload},
    {"FlipPage", kActionFlipPage},
    {"Search", kActionSearch},
};

uint8_t ActionCode(std::string_view name) {
  for (const NamedAction& action : kRecordActions) {
    if (SameText(name, action.name)) return action.code;
  }
  return kActionNone;
}

// A missing or non-numeric parameter reads as 0.
int Number(const NameValueList& params, std::string_view name) {
  return SafeStrToInt(params.Value(name), 0);
}

}  // namespace

PageCommand ParsePageCommand(std::string_view url, std::string_view currentKeyword) {
  PageCommand command;
  if (!StartsWithText(url, "xmd:")) return command;
  NameValueList params;
  ParseUrlParams(url, params, true);
  const std::string action = params.Value("ACTION");

  if (SameText(action, "Categories")) {
    command.kind = PageCommandKind::kOpenCategoryPage;
    command.categoryId = params.Value("CATEGORYID");
    command.categoryPage = params.Value("CATEGORYPAGE");
    command.cancel = true;
    return command;
  }
  if (SameText(action, "Category")) {
    command.kind = PageCommandKind::kReloadCategoryList;
    command.cancel = true;
    return command;
  }

  command.kind = PageCommandKind::kRunCommand;
  TUrlInfo& record = command.record;
  record.Action = ActionCode(action);
  // Every action except Search keeps the keyword of the search shown. For Search, its KEYWORD
  // parameter replaces that keyword.
  std::string keyword(currentKeyword);
  if (record.Action == kActionPlay) command.playIndex = Number(params, "PID");
  if (record.Action == kActionSearch) {
    keyword = params.Value("KEYWORD");
    command.currentKeyword = keyword;
  }
  record.Id = params.Value("ID");
  record.Long = Number(params, "LONG");
  std::string title = params.Value("TITLE");
  // ParseUrlParams already removed the first layer of encoding from TITLE; this removes the
  // second. For example, "%2541" became "%41" and now becomes "A". When the second decode fails,
  // the text decoded once is kept.
  if (auto twice = FormUrlDecode(title)) title = std::move(*twice);
  record.Title = DecodeHtmlEntities(title);
  record.Page = Number(params, "PAGE");
  // PId is read for every action, while playIndex is set only for Play.
  record.PId = Number(params, "PID");
  record.SC_Key = std::move(keyword);
  command.cancel = RunPageCommandCancels(record);
  return command;
}

bool RunPageCommandCancels(const TUrlInfo& record) {
  return record.Action == kActionPlay || record.Action == kActionDownload ||
         record.Action == kActionFlipPage || record.Action == kActionSearch;
}

std::string ShowIconScript(int entry) { return "ShowIcon(" + std::to_string(entry) + ");"; }

std::string ShowDIconScript(int entry) { return "ShowDIcon(" + std::to_string(entry) + ");"; }

}  // namespace tunevale
