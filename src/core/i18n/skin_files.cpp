/*
 * Lists the skin files below the program folder and checks whether a file's text can be a style
 * sheet. GetSkinList and SkinFilePath build the same folder and extension, so a listed name passed
 * back to SkinFilePath gives its file. IsStyleSheetText checks the bytes first, then scans the
 * text once for comments, quoted strings and braces.
 */
#include "i18n/skin_files.h"

#include <algorithm>

#include "util/files.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr std::string_view kSkinsFolder = "skins/";
constexpr std::string_view kExtension = ".skn";

// Checks only each lead byte's range and that enough 10xxxxxx continuation bytes follow it. 0xC3
// 0xA9 passes, 0xC3 alone at the end fails, and 0xC0, 0xC1 and 0xF5 to 0xFF never pass.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int follow = 0;
    if (lead < 0x80) {
      follow = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
    } else {
      return false;
    }
    if (i + follow >= text.size()) return false;
    for (int k = 1; k <= follow; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

bool IsDisallowedControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Tab, line feed, carriage return and form feed pass as white space; every other byte below 0x20
  // fails, and so does DEL.
  return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || byte == 0x7F;
}

}  // namespace

std::vector<std::string> GetSkinList(const std::string& programDir) {
  const std::string folder = IncludeTrailingSlash(programDir) + std::string(kSkinsFolder);
  std::vector<std::string> files;
  ListFiles(folder + "*" + std::string(kExtension), files, false);
  std::sort(files.begin(), files.end(), LessWithoutCase);
  std::vector<std::string> names;
  for (const std::string& file : files) {
    std::string name = FileNameWithoutExt(file);
    // Compared in lower case, so "default.skn" is left out as well.
    if (LowerAscii(name) != LowerAscii(kDefaultSkinName)) names.push_back(std::move(name));
  }
  return names;
}

std::string SkinFilePath(const std::string& programDir, std::string_view name) {
  return IncludeTrailingSlash(programDir) + std::string(kSkinsFolder) + std::string(name) +
         std::string(kExtension);
}

bool IsStyleSheetText(std::string_view text) {
  if (!IsValidUtf8(text)) return false;
  if (std::any_of(text.begin(), text.end(), IsDisallowedControl)) return false;
  int depth = 0;
  int rules = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      // An escaped character is skipped, so \" does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth < 0) return false;
      // A rule counts when a brace at the outermost level closes: "a{b{}}" is one rule, "{}{}"
      // two.
      if (depth == 0) ++rules;
    }
  }
  return depth == 0 && quote == 0 && rules > 0;
}

bool SkinHasDarkPages(std::string_view styleSheet) {
  // The whole text is searched, with exactly one blank after the colon; "pages:dark" does not
  // match.
  return LowerAscii(styleSheet).find("pages: dark") != std::string::npos;
}

}  // namespace tunevale
