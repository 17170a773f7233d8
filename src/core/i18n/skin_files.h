#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

// Skins are files skins/NAME.skn below the program folder; "Default" names the built-in skin
// and is never a file's name.
inline constexpr std::string_view kDefaultSkinName = "Default";

// The names of the skin files, sorted without regard to case, "Default" left out in any case.
std::vector<std::string> GetSkinList(const std::string& programDir);

// Where the skin of that name would be.
std::string SkinFilePath(const std::string& programDir, std::string_view name);

// Whether the text can be a style sheet: UTF-8 text without control characters other than
// white space, with paired braces and at least one rule. Junk and other file kinds are not.
bool IsStyleSheetText(std::string_view text);

// Whether the skin says, in a comment "Pages: dark" (any letter case), that the program's own
// pages are to be shown dark beside it.
bool SkinHasDarkPages(std::string_view styleSheet);

}  // namespace tunevale
