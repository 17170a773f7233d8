/*
 * Gathers the program-data folder and the user's and common app-data folders into the settings
 * folders.
 */
#include "app/program_folders.h"

#include "platform/program_files.h"
#include "platform/shell_folders.h"

namespace tunevale {

SettingsFolders DefaultSettingsFolders() {
  return {GetProgramDataFolder(), GetUserShellFolder(ShellFolder::kAppData),
          GetCommonShellFolder(ShellFolder::kCommonAppData)};
}

}  // namespace tunevale
