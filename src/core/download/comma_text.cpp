/*
 * Converts a list of texts to and from one comma-separated line. ToCommaText quotes an entry only
 * when it holds a character FromCommaText would split or trim at. FromCommaText skips blanks and
 * control characters around each entry, reads quoted entries with doubled quotes, and also treats
 * a blank as a separator between unquoted entries.
 */
#include "download/comma_text.h"

namespace tunevale {

namespace {

// Blank and control bytes 1 to 32; NUL is excluded and handled in NeedsQuotes.
bool IsBlankOrControl(char c) { return c >= 1 && c <= 32; }

bool NeedsQuotes(std::string_view entry) {
  for (char c : entry) {
    // A NUL too: unquoted at the end of a value, the reader would trim it away.
    if (c == '\0' || IsBlankOrControl(c) || c == ',' || c == '"') return true;
  }
  return false;
}

}  // namespace

std::string ToCommaText(const std::vector<std::string>& entries) {
  // Written plainly this would be empty text, which reads back as no entries at all.
  if (entries.size() == 1 && entries[0].empty()) return "\"\"";
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ',';
    if (!NeedsQuotes(entries[i])) {
      text += entries[i];
      continue;
    }
    text += '"';
    for (char c : entries[i]) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

std::vector<std::string> FromCommaText(std::string_view text) {
  std::vector<std::string> entries;
  size_t i = 0;
  while (i < text.size() && IsBlankOrControl(text[i])) ++i;
  while (i < text.size()) {
    std::string entry;
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] != '"') {
          entry += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          entry += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < text.size() && text[i] != ',' && !IsBlankOrControl(text[i])) entry += text[i++];
    }
    entries.push_back(std::move(entry));
    while (i < text.size() && IsBlankOrControl(text[i])) ++i;
    if (i < text.size() && text[i] == ',') {
      ++i;
      // A trailing comma adds an empty last entry: "a," gives "a" and "".
      if (i == text.size()) entries.emplace_back();
      while (i < text.size() && IsBlankOrControl(text[i])) ++i;
    }
  }
  return entries;
}

}  // namespace tunevale
