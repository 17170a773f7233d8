/*
 * Resolves per-user and machine-wide data folders from the environment in the XDG manner. A
 * per-user lookup that yields nothing falls back to GetCommonShellFolder, and only kCommonAppData
 * has a machine-wide folder there. The desktop folder comes from user-dirs.dirs in the user's
 * configuration folder, with a leading $HOME replaced by the home folder.
 */
#include "platform/shell_folders.h"

#include <cstdlib>

#include "util/files.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

// An unset variable and an empty one both give an empty string, and every caller treats the two
// alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// XDG_DESKTOP_DIR="$HOME/Desktop" in ~/.config/user-dirs.dirs, as xdg-user-dirs writes it.
std::string DesktopFromUserDirs(const std::string& home) {
  // A missing or unreadable file gives an empty result, which makes the caller use the home
  // folder.
  const auto text = ReadFileBytes(GetUserConfigFolder() + "/user-dirs.dirs");
  if (!text) return std::string();
  for (const std::string& line : SplitLines(*text)) {
    const std::string trimmed = Trim(line);
    if (!trimmed.starts_with("XDG_DESKTOP_DIR=")) continue;
    // 16 is the length of "XDG_DESKTOP_DIR=".
    std::string value = trimmed.substr(16);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // 5 is the length of "$HOME": with home "/home/a", "$HOME/Desktop" becomes "/home/a/Desktop".
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    // Only the first XDG_DESKTOP_DIR line counts; a value that is still relative is rejected as
    // empty.
    return value.starts_with('/') ? ExcludeTrailingSlash(value) : std::string();
  }
  return std::string();
}

std::string UserFolder(ShellFolder folder) {
  const std::string home = Env("HOME");
  switch (folder) {
    case ShellFolder::kAppData:
      // A set XDG_DATA_HOME wins even when HOME is unset.
      if (!Env("XDG_DATA_HOME").empty()) return ExcludeTrailingSlash(Env("XDG_DATA_HOME"));
      return home.empty() ? std::string() : ExcludeTrailingSlash(home) + "/.local/share";
    case ShellFolder::kDesktop: {
      if (home.empty()) return std::string();
      const std::string desktop = DesktopFromUserDirs(ExcludeTrailingSlash(home));
      return desktop.empty() ? ExcludeTrailingSlash(home) : desktop;
    }
    // Empty here, so GetUserShellFolder falls through to the machine-wide folder.
    case ShellFolder::kCommonAppData: return std::string();
  }
  return std::string();
}

}  // namespace

std::string GetUserShellFolder(ShellFolder folder) {
  const std::string value = UserFolder(folder);
  return value.empty() ? GetCommonShellFolder(folder) : value;
}

std::string GetUserConfigFolder() {
  if (!Env("XDG_CONFIG_HOME").empty()) return ExcludeTrailingSlash(Env("XDG_CONFIG_HOME"));
  const std::string home = Env("HOME");
  return home.empty() ? std::string() : ExcludeTrailingSlash(home) + "/.config";
}

std::string GetCommonShellFolder(ShellFolder folder) {
  // The other kinds have no machine-wide folder and give an empty string.
  if (folder != ShellFolder::kCommonAppData) return std::string();
  const std::string overridden = Env("TUNEVALE_COMMON_DATA_DIR");
  return overridden.empty() ? std::string("/var/lib") : ExcludeTrailingSlash(overridden);
}

}  // namespace tunevale
