#pragma once

#include <string>

#include "util/status.h"

namespace tunevale {

// Makes the folder (mode 0700) unless it exists, then checks that it is a real folder of this
// user that nobody else can enter; a folder of ours that others could enter is closed again.
// An error names what is wrong: another user may have put it there to catch our files.
Status MakePrivateFolder(const std::string& path);

}  // namespace tunevale
