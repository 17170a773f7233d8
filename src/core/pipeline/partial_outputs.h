#pragma once

#include <string>

namespace tunevale {

// A conversion writes its file beside the save path under the save path's name followed by
// "." and six letters or digits, and renames it into place when complete; a run that was
// killed leaves that file behind. Removes such files of the save path (only regular files of
// exactly that form); the save path itself stays.
void RemovePartialOutputs(const std::string& savePath);

}  // namespace tunevale
