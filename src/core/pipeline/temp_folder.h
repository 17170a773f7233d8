#pragma once

#include <set>
#include <string>

#include "config/settings.h"

namespace tunevale {

// The temporary download folder holds each task's ".mtd" file until it has been converted.
// Emptying it touches only what the program itself put there, whatever folder the
// "TemporaryDir" setting names (a home folder, "/"): its ".mtd" files, and the folders it made,
// which carry its mark.

// The folder of the "TemporaryDir" setting, by default "Downloading/" in the settings folder,
// ending in "/". Empty when it is not an absolute path (no settings folder chosen yet).
std::string GetTempDir(const TSettings& settings);

// Makes the folder with every missing parent; a folder made here gets the program's mark, so
// that emptying the temporary folder may remove it again. True when the folder exists.
bool CreateTempDir(const std::string& folder);

// Deletes the ".mtd" files directly in the folder and, recursively, the marked folders below
// it; a marked folder is removed once nothing else is left in it, the given one included.
// Everything else stays: the files named in keep (full paths), and what cannot be deleted
// (in use, no permission).
void delDir(const std::string& folder, const std::set<std::string>& keep = {});

// Empties the temporary folder (delDir), at start-up and when quitting during downloads,
// except for the downloads in keep that tasks still need.
void ClearTempDir(const TSettings& settings, const std::set<std::string>& keep = {});

}  // namespace tunevale
