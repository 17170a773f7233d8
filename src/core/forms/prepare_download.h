#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "i18n/message_boxes.h"
#include "pages/url_info.h"
#include "pipeline/convert_types.h"
#include "util/status.h"
#include "views/prepare_download_view.h"

namespace tunevale {

// The prepare-download dialog's rules that need no window. The settings it reads at creation
// and writes on OK: "MusicSaveTo", "MusicConvertingType", "AutoRename", the recent folders
// ("SaveToCount", "SaveTo0"...), the artist and album histories ("ArtistCount", "Artist0"...,
// "AlbumCount", "Album0"...) and "ShowMp3TagEdit".

inline constexpr size_t kMaxRecentFolders = 10;

// At creation: the settings (the desktop as the default folder) and the song's proposed artist,
// title and file name (pipeline/song_names.h: the record's artist, else the one its title
// names). Writes "ShowMp3TagEdit" once, as opening the tag section does.
PrepareDownloadDefaults LoadDialogSettings(TSettings& settings, const TUrlInfo& song);

// The choice of a user who changes nothing: the proposed artist, title and file name, no
// album, the settings' folder, format and lists.
PrepareDownloadChoice ProposedChoice(const PrepareDownloadDefaults& defaults);

// The title the dialog proposes: HTML character references (&amp; &lt; &gt; &quot; &#N;)
// decoded; when one of them is malformed or unknown (&nbsp;) the title stays as it came.
std::string DecodeEntryTitle(std::string_view title);

// "Artist-Title.mp3", or "Title.mp3" without an artist; nothing is added or removed.
std::string FileNameFromTags(std::string_view artist, std::string_view title,
                             std::string_view convertType);

// A folder chosen with the folder browser: when it is not the folder text already, it becomes
// the text and the newest recent folder, of which ten are kept (duplicates further down stay).
void AddBrowsedFolder(const std::string& chosen, std::string& folderText,
                      std::vector<std::string>& recentFolders);

// The file to make: the file name without the characters a file name cannot hold, in the
// folder, with the extension (".mp3") added unless the name ends with it in any case.
std::string GetTargetPath(std::string_view folder, std::string_view fileName,
                          std::string_view extension);

// OK: refuses an empty file name or folder, and makes a missing folder with its parents; when
// that fails, says so ("MSG_CANNOT_CREATEDIR", which the user can silence).
PrepareDownloadCheck CheckDownloadChoice(const PrepareDownloadChoice& choice, MessageBoxes& boxes);

// On OK: the folder, format and check box, the recent folders as the dialog lists them, and
// both histories with the confirmed artist and album added when they are not listed yet.
// Entries stored earlier beyond a new count stay in the file and are ignored. Written once at
// the end; a failure reaches the settings' flush-failure handler.
void SaveDialogSettings(TSettings& settings, const PrepareDownloadChoice& choice);

}  // namespace tunevale
