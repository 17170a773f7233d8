/*
 * Maps a language name to its file under langs/ in the program folder, and lists the language
 * files for a chooser. The path lookup tries the exact "NAME.lan" first, then any listed file
 * whose name matches and whose extension differs only in case. The listing loads each file to add
 * its "testver" to the caption.
 */
#include "i18n/language_files.h"

#include <algorithm>

#include "i18n/lang_data.h"
#include "i18n/lang_keys.h"
#include "util/files.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr std::string_view kLangsFolder = "langs/";
constexpr std::string_view kExtension = ".lan";

}  // namespace

std::optional<std::string> LanguageFilePath(const std::string& programDir, std::string_view name) {
  // A name with "/", ".." or a NUL byte yields no path at all.
  if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string folder = IncludeTrailingSlash(programDir) + std::string(kLangsFolder);
  const std::string exact = folder + std::string(name) + std::string(kExtension);
  if (FileExists(exact)) return exact;
  // The list takes "Name.LAN" too; the same file must load. The name keeps its case.
  std::vector<std::string> files;
  ListFiles(folder + "*" + std::string(kExtension), files, false);
  for (const std::string& file : files) {
    // The name must match case for case, and the rest must be as long as ".lan". For example,
    // "Deutsch" finds "Deutsch.LAN" but not "deutsch.lan".
    if (file.size() == name.size() + kExtension.size() && file.starts_with(name)) {
      return folder + file;
    }
  }
  // With no file found, the exact path is still returned, and reading it then fails.
  return exact;
}

int GetLanguageList(const std::string& programDir, std::vector<std::string>& names,
                    std::vector<std::string>& captions) {
  names.clear();
  captions.clear();
  const std::string folder = IncludeTrailingSlash(programDir) + std::string(kLangsFolder);
  std::vector<std::string> files;
  ListFiles(folder + "*" + std::string(kExtension), files, false);
  // Sorting ignores case, so "english" and "English" sit next to each other.
  std::sort(files.begin(), files.end(), LessWithoutCase);
  for (const std::string& file : files) {
    std::string name = FileNameWithoutExt(file);
    std::string caption = name;
    // An unreadable file is still listed, with its bare name as caption.
    if (const auto data = LangData::LoadFromFile(folder + file)) {
      const std::string testVer = data->Find(langkey::kInfo, langkey::kInfoTestVer).value_or("");
      if (!testVer.empty()) caption += " (" + testVer + ")";
    }
    names.push_back(std::move(name));
    captions.push_back(std::move(caption));
  }
  return static_cast<int>(names.size());
}

}  // namespace tunevale
