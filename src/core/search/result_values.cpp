#include "search/result_values.h"

#include <cstdint>
#include <vector>

#include "util/regex.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

std::string GetRuntimeLong(std::string_view runtime) {
  if (runtime.empty()) return std::string();
  if (const size_t close = runtime.find('>'); close != std::string_view::npos) {
    runtime.remove_prefix(close + 1);
  }
  runtime = runtime.substr(0, runtime.find('<'));
  std::vector<std::string> parts;
  SplitString(runtime, ':', parts);
  const int64_t minutes = parts.empty() ? 0 : SafeStrToInt(parts[0], 0);
  const int64_t seconds = parts.size() < 2 ? 0 : SafeStrToInt(parts[1], 0);
  return std::to_string(minutes * 60 + seconds);
}

std::string GetHtmlFixedStr(std::string_view title) {
  static const Regex kTag = *Regex::Compile("<(\\S*?)[^>]*>");
  std::string text;
  size_t from = 0;
  for (const RegexMatch& tag : kTag.AllMatches(title)) {
    text.append(title.substr(from, tag.begin - from));
    from = tag.end;
  }
  text.append(title.substr(from));
  return ReplaceAll(FormUrlEncode(text, HexDigits::kUpper), "%", "%25");
}

std::string DecodeHtmlEntities(std::string_view text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "&quot;", "\""), "&#39;", "'"), "&amp;", "&");
}

}  // namespace tunevale
