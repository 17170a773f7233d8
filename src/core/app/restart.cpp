#include "app/restart.h"

#include "platform/process.h"
#include "platform/program_files.h"

namespace tunevale {

void RestartWithScope(TSettings& settings, bool allUsers) {
  settings.SetAllUsersFlag(allUsers);
  RunProgram({GetExeFileName(), "-r"}, false, 0);
}

}  // namespace tunevale
