#include "search/category_keywords.h"

#include <optional>
#include <string>
#include <vector>

#include "util/regex.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr std::string_view kKeywordPrefix = "KEYWORD_";
constexpr std::string_view kKeywordCount = "KEYWORD_COUNT";

// n for a line named "KEYWORD_" + n (n in decimal as written by this program: no sign, no
// leading zero), in any letter case.
std::optional<size_t> KeywordIndex(std::string_view line) {
  const std::string_view name = line.substr(0, line.find('='));
  if (!StartsWithText(name, kKeywordPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kKeywordPrefix.size());
  if (digits.empty() || digits.size() > 9 || (digits[0] == '0' && digits.size() > 1)) {
    return std::nullopt;
  }
  size_t index = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index;
}

}  // namespace

// The record is rebuilt in one pass rather than with one lookup per match, so that a page
// with a hundred thousand entries takes no longer than reading it.
Status ScrapeCategoryKeywords(std::string_view page, NameValueList& categoryList) {
  std::string pattern = categoryList.Value("pattern");
  if (pattern.empty()) pattern = kCategoryKeywordPattern;
  std::string error;
  const auto expression = Regex::Compile(pattern, {}, &error);
  if (!expression) {
    return Status::Error("The category expression (" + pattern + ") does not compile: " + error);
  }
  const std::vector<RegexMatch> matches = expression->AllMatches(page);
  const std::string count = std::to_string(matches.size());

  std::vector<std::string> lines;
  lines.reserve(categoryList.Count() + matches.size() + 1);
  std::vector<bool> written(matches.size(), false);
  bool countWritten = false;
  for (const std::string& line : categoryList.Lines()) {
    if (line.find('=') == std::string::npos) {
      lines.push_back(line);
    } else if (SameText(line.substr(0, line.find('=')), kKeywordCount)) {
      if (!countWritten) lines.push_back(std::string(kKeywordCount) + "=" + count);
      countWritten = true;
    } else if (const auto n = KeywordIndex(line); n && *n < matches.size()) {
      // Only the first line of a name is ever read; it takes the new value.
      if (!written[*n] && !matches[*n].Group(1).empty()) {
        lines.push_back(std::string(kKeywordPrefix) + std::to_string(*n) + "=" +
                        matches[*n].Group(1));
      }
      written[*n] = true;
    } else {
      lines.push_back(line);
    }
  }
  for (size_t n = 0; n < matches.size(); ++n) {
    if (written[n] || matches[n].Group(1).empty()) continue;
    lines.push_back(std::string(kKeywordPrefix) + std::to_string(n) + "=" + matches[n].Group(1));
  }
  if (!countWritten) lines.push_back(std::string(kKeywordCount) + "=" + count);
  categoryList = NameValueList(std::move(lines));
  return Status::Ok();
}

}  // namespace tunevale
