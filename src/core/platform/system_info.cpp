/*
 * Gathers the system facts reported to the update service: the kernel release reshaped into
 * major_minor_rest, a Windows language identifier from the locale variables, and a channel name
 * read from a file in the machine-wide data folder. Each function falls back to a fixed value
 * rather than failing.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <string_view>

#include "platform/shell_folders.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

std::string OperatingSystemVersion() {
  utsname name{};
  // A failed uname reports version 0.0 with an empty rest.
  if (::uname(&name) != 0) return "0_0_";
  const std::string release = name.release;
  const size_t first = release.find('.');
  // A release with no dot, such as "6", gives "6_0_".
  if (first == std::string::npos) return release + "_0_";
  const size_t second = release.find('.', first + 1);
  const std::string major = release.substr(0, first);
  // A release with one dot, such as "6.1", gives "6_1_" with an empty rest.
  if (second == std::string::npos) return major + "_" + release.substr(first + 1) + "_";
  return major + "_" + release.substr(first + 1, second - first - 1) + "_" +
         release.substr(second + 1);
}

int LanguageIdentifier(const std::string& locale) {
  // Language with territory first, then the language alone.
  static constexpr std::pair<std::string_view, int> kIdentifiers[] = {
      {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"de_AT", 3079}, {"de_CH", 2055},
      {"fr_CA", 3084}, {"fr_BE", 2060}, {"fr_CH", 4108}, {"es_MX", 2058}, {"pt_BR", 1046},
      {"pt_PT", 2070}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_CN", 2052}, {"nl_BE", 2067},
      {"en", 1033},    {"de", 1031},    {"fr", 1036},    {"es", 3082},    {"it", 1040},
      {"pt", 2070},    {"nl", 1043},    {"sv", 1053},    {"da", 1030},    {"nb", 1044},
      {"no", 1044},    {"fi", 1035},    {"pl", 1045},    {"cs", 1029},    {"sk", 1051},
      {"hu", 1038},    {"ro", 1048},    {"ru", 1049},    {"uk", 1058},    {"el", 1032},
      {"tr", 1055},    {"he", 1037},    {"ar", 1025},    {"ja", 1041},    {"ko", 1042},
      {"zh", 2052},    {"th", 1054},    {"vi", 1066},    {"id", 1057},    {"hi", 1081},
  };
  // Drops the codeset and modifier: "de_DE.UTF-8" and "de_DE@euro" both become "de_DE"; "C" stays
  // "C".
  const std::string name = locale.substr(0, locale.find_first_of(".@"));
  for (const auto& [prefix, id] : kIdentifiers) {
    // Entries are tried in order, so "pt_BR" meets its own entry (1046) before the two-letter
    // "pt"; a two-letter entry matches the whole part before "_", so "de_DE" matches "de" but
    // "deu" does not.
    if (name == prefix || (prefix.size() == 2 && name.substr(0, name.find('_')) == prefix)) {
      return id;
    }
  }
  return 1033;
}

int UserLanguageIdentifier() {
  // An empty value is skipped like an unset one, and the search goes on to the next variable.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LanguageIdentifier(value);
  }
  // "C" matches no entry, so with no locale set the result is 1033.
  return LanguageIdentifier("C");
}

std::string DistributionChannel(const std::string& regPath) {
  const std::string folder = GetCommonShellFolder(ShellFolder::kCommonAppData);
  // A missing file gives no text and so the fallback.
  const auto text = ReadFileBytes(folder + "/" + regPath + "/CHL");
  const auto lines = text ? SplitLines(*text) : std::vector<std::string>();
  // Only the first line counts, trimmed; a missing file, an empty file or a blank first line all
  // give "unknow".
  return lines.empty() || Trim(lines[0]).empty() ? std::string("unknow") : Trim(lines[0]);
}

}  // namespace tunevale
