/*
 * Turns scraped result-page fragments into values: a play time in seconds, a title encoded for a
 * page-command link, a link value percent-encoded, and text with three HTML entities decoded.
 */
#include "search/result_values.h"

#include <cstdint>
#include <vector>

#include "util/regex.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

// Every "<" up to the next ">", whatever lies between, line breaks included.
std::string RemoveTags(std::string_view html) {
  // Text without "<" is returned as it is, without running the expression.
  if (html.find('<') == std::string_view::npos) return std::string(html);
  // Compiled once, on the first call, and shared by later calls.
  static const Regex kTag = *Regex::Compile("<(\\S*?)[^>]*>");
  std::string text;
  size_t from = 0;
  // The text between tags is copied, and from moves past each tag's end.
  for (const RegexMatch& tag : kTag.AllMatches(html)) {
    text.append(html.substr(from, tag.begin - from));
    from = tag.end;
  }
  text.append(html.substr(from));
  return text;
}

}  // namespace

std::string GetRuntimeLong(std::string_view runtime) {
  if (runtime.empty()) return std::string();
  if (const size_t close = runtime.find('>'); close != std::string_view::npos) {
    // Example: "<b>3:45</b>" drops everything up to the first ">" and is cut at "<", leaving
    // "3:45", which gives 3*60+45, "225".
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
  // Order matters: tags go before encoding, and "%" is encoded again only afterwards, so a "%" in
  // the title becomes "%2525".
  return ReplaceAll(FormUrlEncode(RemoveTags(title), HexDigits::kUpper), "%", "%25");
}

std::string CommandLinkValue(std::string_view value) { return EncodeUrlComponent(value); }

std::string DecodeHtmlEntities(std::string_view text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "&quot;", "\""), "&#39;", "'"), "&amp;", "&");
}

}  // namespace tunevale
