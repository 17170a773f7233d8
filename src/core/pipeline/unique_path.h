#pragma once

#include <string>

#include "download/download_list.h"

namespace tunevale {

// A path for a new download that neither an existing file nor a queued task uses, made by a
// numbered prefix before the file name: "/music/Song.mp3" becomes "/music/(1)Song.mp3", then
// "(2)Song.mp3", the number always counting from the given path.
//
// First the number counts up while the name is taken on disk (or is the download file of a
// queued task). Then, at the first queued task whose SavePath parameter equals that name
// exactly, the number becomes the task's index, and counts up from 1 while that name is taken
// on disk or by another task's SavePath.
//
// The task at index replaced (an ended task of the song, which the new task replaces) takes
// no name: the new task may have the very names it had.
std::string MakeUniquePath(const std::string& path, const TDownloadList& list, int replaced = -1);

}  // namespace tunevale
