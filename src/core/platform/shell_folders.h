#pragma once

#include <string>

namespace tunevale {

// The folders a desktop program keeps its data in, named as the program has always named them.
enum class ShellFolder {
  kAppData,        // per user: $XDG_DATA_HOME, else ~/.local/share
  kDesktop,        // per user: the XDG desktop folder, else the home folder
  kCommonAppData,  // machine-wide: $TUNEVALE_COMMON_DATA_DIR, else /var/lib
};

// Without a trailing "/". A per-user folder that cannot be found (no home) falls back to the
// machine-wide folder of the same kind, which may be empty.
std::string GetUserShellFolder(ShellFolder folder);

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config; empty without a home.
std::string GetUserConfigFolder();
std::string GetCommonShellFolder(ShellFolder folder);

}  // namespace tunevale
