/*
 * Text helpers for the site. They undo the HTML and form escapes its pages and requests use,
 * re-escape titles for page-command links, and derive a video's stream token from its id alone, so
 * one id always gets the same token.
 */
#include "encoding.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "util/url.h"

namespace tunevale::site {

std::string HtmlUnescape(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : kEntities) {
      // The match skips past the whole entity, so "&amp;lt;" becomes "&lt;" and not "<"; other
      // entities such as "&ldquo;" pass through as they are.
      if (text.substr(i, entity.size()) == entity) {
        out += character;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::string FormDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string CommandTitle(std::string_view title) {
  std::string out;
  for (char c : FormUrlEncode(title, HexDigits::kUpper))
    out += c == '%' ? std::string("%25") : std::string(1, c);
  return out;
}

std::string StreamToken(std::string_view videoId) {
  uint64_t hash = 1469598103934665603ull;
  // Each byte of the id plus a fixed suffix is xored into a 64-bit hash that is then multiplied,
  // giving 16 lowercase hex digits.
  for (char c : std::string(videoId) + "/tunevale-site") {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace tunevale::site
