#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

// langs/NAME.lan below the program data folder, the extension in any case (NAME.LAN) when only
// such a file is there. Nothing for a name that could reach outside that folder ("/" or ".."
// in it): such a language has no file.
std::optional<std::string> LanguageFilePath(const std::string& programDir, std::string_view name);

// Clears both lists, then fills them in the order of the file names (ignoring case): names
// are the file names without folder and extension, captions the same followed by
// " (testver)" when the file's section "info" holds a non-empty "testver". Returns the count.
int GetLanguageList(const std::string& programDir, std::vector<std::string>& names,
                    std::vector<std::string>& captions);

}  // namespace tunevale
