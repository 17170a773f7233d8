#pragma once

#include <string>

namespace tunevale {

// Full path of the running program file.
std::string GetExeFileName();
// Its folder, canonical, with a final "/".
std::string GetAppFolder();
// Where const.dat, langs/, skins/ and res/ are: beside the program in a build tree, else
// share/tunevale beside its bin folder in an installed tree. Ends in "/".
std::string GetProgramDataFolder();

}  // namespace tunevale
