#include "app/restart.h"

#include "platform/process.h"
#include "platform/program_files.h"

namespace tunevale {

void RestartWithScope(TSettings& settings, bool allUsers) {
  // Unrecorded, the new start keeps the scope it finds usable.
  static_cast<void>(settings.SetAllUsersFlag(allUsers));
  RunProgram({GetExeFileName(), "-r"}, false, 0);
}

}  // namespace tunevale
