/*
 * URL text helpers for joining queries, form decoding, parsing query parameters into a
 * NameValueList and shortening an address for messages. They also offer three escaping schemes of
 * differing strictness: form encoding, component encoding, and repair of raw service addresses.
 * All of them work on bytes, so non-ASCII text is escaped one byte at a time. Decoding relies on
 * HexDigitValue and parameter splitting on SplitString.
 */
#include "util/url.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "util/text.h"

namespace tunevale {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, unsigned char byte) {
  out += '%';
  out += kUpperHex[byte >> 4];
  out += kUpperHex[byte & 0xF];
}

bool AsciiAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string AppendUrlQuery(std::string_view url, std::string_view query) {
  // An empty URL yields the query alone, without a "?".
  if (url.empty()) return std::string(query);
  std::string result(url);
  if (url.find('?') == std::string_view::npos) {
    result += '?';
  } else if (url.back() != '&' && url.back() != '?') {
    result += '&';
  }
  result += query;
  return result;
}

bool IsWebAddress(std::string_view address) {
  return StartsWithText(address, "http://") || StartsWithText(address, "https://");
}

std::string FormUrlEncode(std::string_view text, HexDigits digits) {
  static constexpr std::string_view kKept = "!$'()*-.@_";
  const char* hex = digits == HexDigits::kUpper ? kUpperHex : "0123456789abcdef";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    // Bytes of 0x80 and above are escaped one by one: UTF-8 "é" becomes "%C3%A9" or "%c3%a9".
    const auto byte = static_cast<unsigned char>(c);
    if (AsciiAlphanumeric(c) || kKept.find(c) != std::string_view::npos) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += hex[byte >> 4];
      encoded += hex[byte & 0xF];
    }
  }
  return encoded;
}

std::string EncodeUrlComponent(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    // A blank is escaped too, as "%20", where FormUrlEncode writes "+".
    if (AsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      AppendEscaped(encoded, static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

std::string EscapeUrlBytes(std::string_view url) {
  static constexpr std::string_view kNeverInUrls = "\"<>\\^`{|}";
  std::string escaped;
  escaped.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // "%" is not in the list, so escapes already present pass through unchanged.
    if (byte <= 0x20 || byte >= 0x7F || kNeverInUrls.find(c) != std::string_view::npos) {
      AppendEscaped(escaped, byte);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> FormUrlDecode(std::string_view value) {
  std::string decoded;
  decoded.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c != '%') {
      decoded += c;
    } else if (i + 1 < value.size() && value[i + 1] == '%') {
      decoded += '%';
      ++i;
    } else if (i + 2 < value.size() && HexDigitValue(value[i + 1]) >= 0 &&
               HexDigitValue(value[i + 2]) >= 0) {
      decoded += static_cast<char>(HexDigitValue(value[i + 1]) * 16 + HexDigitValue(value[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return decoded;
}

void ParseUrlParams(std::string_view url, NameValueList& params, bool decode) {
  std::string_view rest = url;
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    // Without a "?" the whole URL is read as the parameter text.
    rest.remove_prefix(question + 1);
  }
  if (const size_t colon = rest.find(':'); colon != std::string_view::npos) {
    rest.remove_prefix(colon + 1);
  }
  std::vector<std::string> items;
  SplitString(rest, '&', items);
  for (std::string& item : items) {
    if (!decode) {
      params.Add(std::move(item));
      continue;
    }
    const size_t eq = item.find('=');
    // When decoding, an item without "=" is dropped, and one whose value fails to decode is
    // skipped without stopping the rest: "q=a+b&x&n=%41" sets q to "a b" and n to "A".
    if (eq == std::string::npos) continue;
    const auto value = FormUrlDecode(std::string_view(item).substr(eq + 1));
    if (!value) continue;
    params.SetValue(std::string_view(item).substr(0, eq), *value);
  }
}

std::string ShownUrl(std::string_view url) {
  // Query and fragment are cut first, so tokens in them never reach the loop.
  std::string shown(url.substr(0, url.find_first_of("?#")));
  constexpr size_t kTokenLength = 32;
  const size_t host = shown.find("//");
  // Starting past "//" keeps the host out of the segment check; without "//" every segment after
  // the first "/" is checked.
  for (size_t slash = shown.find('/', host == std::string::npos ? 0 : host + 2);
       slash != std::string::npos; slash = shown.find('/', slash + 1)) {
    const size_t end = std::min(shown.find('/', slash + 1), shown.size());
    const std::string_view segment = std::string_view(shown).substr(slash + 1, end - slash - 1);
    if (segment.size() == kTokenLength && std::all_of(segment.begin(), segment.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        })) {
      shown.replace(slash + 1, kTokenLength, "\u2026");
    }
  }
  return shown;
}

}  // namespace tunevale
