/*
 * Byte-level text helpers for trimming, ASCII-only case folding and ordering, splitting at line
 * breaks or a separator, strict integer parsing and placeholder formatting. They also escape or
 * strip characters for file names, terminals and HTML. The only multi-byte sequences recognised
 * are the UTF-8 byte order mark and the two-byte C1 control characters. ForEachLine underlies
 * SplitLines, SplitString underlies PackVersion, and HexDigitValue, SplitString and StartsWithText
 * also serve the URL helpers.
 */
#include "util/text.h"

#include <limits>

namespace tunevale {

namespace {

// The cast to unsigned char keeps bytes of 0x80 and above, negative as plain char on many
// platforms, from counting as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Only A to Z change, so the bytes of UTF-8 letters keep their values.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar(c);
  return result;
}

bool LessWithoutCase(std::string_view a, std::string_view b) {
  const std::string lowerA = LowerAscii(a);
  const std::string lowerB = LowerAscii(b);
  // Ties after lowering are broken by the exact bytes, so "B" sorts before "b" and names differing
  // only in case still get a strict order.
  return lowerA != lowerB ? lowerA < lowerB : a < b;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& line) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    line(text.substr(start, i - start));
    // A CR directly followed by LF counts as one break: "a\r\nb\n\nc" gives "a", "b", "" and "c".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break is the final line; an empty text gives no lines at all.
  if (start < text.size()) line(text.substr(start));
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

int32_t SafeStrToInt(std::string_view text, int32_t fallback) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before any hexadecimal prefix, so "-$10" reads as -16.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A bare sign or prefix such as "-" or "0x" has no digits and gives the fallback; "0" alone is
  // read as decimal because the prefix check needs two characters.
  if (i == text.size()) return fallback;
  // Hexadecimal spells a 32-bit pattern ($FFFFFFFF is -1); decimal must fit the signed range.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexDigitValue(text[i])
                                 : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return fallback;
    value = value * base + digit;
    // Checked after every digit, so value stays below 2^36 and the uint64 cannot overflow.
    if (value > limit) return fallback;
  }
  const auto pattern = static_cast<uint32_t>(value);
  const auto result = static_cast<int32_t>(pattern);
  // Negating in unsigned arithmetic wraps: "-2147483648" gives pattern 0x80000000, 0u minus that
  // is again 0x80000000, and the cast makes it INT32_MIN.
  return negative ? static_cast<int32_t>(0u - pattern) : result;
}

std::optional<int32_t> ParseDecimalInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  // Unlike SafeStrToInt, this accepts no blanks and no hexadecimal prefix.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // One above the int32 maximum is let through so that "-2147483648" can pass; the check after
    // negation rejects "2147483648".
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string IntToStrPadded(int64_t number, size_t width, char pad) {
  std::string digits = std::to_string(number);
  // Padding goes in front of the whole text, a minus sign included: -5 with width 4 and '0' gives
  // "00-5".
  if (digits.size() < width) digits.insert(0, width - digits.size(), pad);
  return digits;
}

void SplitString(std::string_view text, char separator, std::vector<std::string>& items) {
  // Without this check an empty text would yield one empty item.
  if (text.empty()) return;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != separator) continue;
    items.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  // The text after the last separator is added too, so "a," gives "a" and "", and a text without
  // separators gives itself.
  items.emplace_back(text.substr(start));
}

std::string FormatPlaceholders(std::string_view tmpl, const std::vector<std::string>& args) {
  std::string result;
  result.reserve(tmpl.size());
  for (size_t i = 0; i < tmpl.size(); ++i) {
    // A "%" at the very end is copied as it is.
    if (tmpl[i] != '%' || i + 1 == tmpl.size()) {
      result += tmpl[i];
      continue;
    }
    const char next = tmpl[++i];
    if (next == '%') {
      result += '%';
    } else if (next >= '1' && next <= '9') {
      const size_t index = static_cast<size_t>(next - '1');
      if (index < args.size()) result += args[index];
    } else {
      result += '%';
      result += next;
    }
  }
  return result;
}

uint16_t PackVersion(std::string_view version) {
  const size_t blank = version.find(' ');
  std::vector<std::string> parts;
  SplitString(version.substr(0, blank), '.', parts);
  if (parts.size() != 4) return 0;
  uint16_t packed = 0;
  for (const std::string& part : parts) {
    // Each part keeps only its low four bits, so "17" counts as 1, and a part that does not parse
    // counts as 0.
    packed = static_cast<uint16_t>((packed << 4) | (SafeStrToInt(part, 0) & 0xF));
  }
  return packed;
}

std::string BytesToHex(const void* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto* data = static_cast<const unsigned char*>(bytes);
  std::string hex;
  hex.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 0xF];
  }
  return hex;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  // An empty pattern would match at every position without advancing, so the text is returned as
  // it is.
  if (what.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    result.append(text.substr(from, at - from));
    result.append(with);
    // The search resumes after the replaced text, so "aaa" with "aa" gives one replacement and the
    // inserted text is never searched.
    from = at + what.size();
  }
  result.append(text.substr(from));
  return result;
}

namespace {

// The length of the control character at the start of text: 1 for C0 and DEL, 2 for a C1
// character in UTF-8, else 0.
size_t ControlCharacterAt(std::string_view text) {
  // Every caller in this file passes a non-empty text, and text[0] is read without a check.
  const auto c = static_cast<unsigned char>(text[0]);
  if (c < 0x20 || c == 0x7F) return 1;
  // U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F.
  if (c == 0xC2 && text.size() > 1) {
    const auto next = static_cast<unsigned char>(text[1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

}  // namespace

std::string MakeValidFileName(std::string_view text) {
  static constexpr std::string_view kRemoved = "\\:/\"'|?*><";
  std::string result;
  for (size_t i = 0; i < text.size();) {
    // Control characters are dropped here, not replaced as in ReplaceControlCharacters.
    if (const size_t control = ControlCharacterAt(text.substr(i))) {
      i += control;
      continue;
    }
    if (kRemoved.find(text[i]) == std::string_view::npos) result += text[i];
    ++i;
  }
  result = Trim(result);
  // Dots and blanks are stripped from the front only: "..  .a." gives "a.", and a name of only
  // dots and blanks becomes empty.
  const size_t visible = result.find_first_not_of(". ");
  return visible == std::string::npos ? std::string() : result.substr(visible);
}

std::string ReplaceControlCharacters(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t control = ControlCharacterAt(text.substr(i));
    // A two-byte C1 character becomes a single "?".
    result += control ? std::string_view("?") : text.substr(i, 1);
    i += control ? control : 1;
  }
  return result;
}

std::string HtmlEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  return text.starts_with(kBom) ? text.substr(kBom.size()) : text;
}

}  // namespace tunevale
