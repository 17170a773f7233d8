#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/url_info.h"

namespace tunevale {

// What the prepare-download dialog starts with: the song's artist, title and file name as
// proposed, and what it reads from the settings at creation.
struct PrepareDownloadDefaults {
  std::string artist;    // the source's artist, or the one the video's title names; may be empty
  std::string title;     // the song's title, decoded, without the artist and decorations
  std::string fileName;  // artist + "-" + title + "." + format (title alone without an artist)
  std::string folder;    // the last save folder, else the desktop
  std::string format;    // "mp3" or "aac"
  bool autoRename = true;
  std::vector<std::string> recentFolders;  // newest first
  std::vector<std::string> artists;        // oldest first
  std::vector<std::string> albums;         // oldest first
  bool showTagEdit = false;                // the tag section is open

  bool operator==(const PrepareDownloadDefaults&) const = default;
};

// What the user confirmed with OK. The lists are the dialog's lists as they stand then: with
// the folders browsed to, empty once cleared.
struct PrepareDownloadChoice {
  std::string title;
  std::string artist;
  std::string album;
  std::string format;  // "mp3" or "aac"
  std::string folder;
  std::string fileName;
  bool autoRename = true;
  std::vector<std::string> recentFolders;
  std::vector<std::string> artists;
  std::vector<std::string> albums;

  bool operator==(const PrepareDownloadChoice&) const = default;
};

// The answer to OK: close, or stay open with the focus on the field at fault.
enum class PrepareDownloadCheck { kAccepted, kFocusFileName, kFocusFolder };

// What the dialog calls while it is open.
struct PrepareDownloadActions {
  // OK was pressed: the dialog closes with the choice only when it is accepted.
  std::function<PrepareDownloadCheck(const PrepareDownloadChoice&)> btnDownloadClick;
  // The tag section was opened (true) or closed; the next dialog opens the same way.
  std::function<void(bool)> ShowTagInput;
  // The browse button: the folder picker opens at the folder text; a chosen folder becomes
  // the text and the newest recent folder.
  std::function<void(std::string& folderText, std::vector<std::string>& recentFolders)>
      btnBrowseClick;
};

// The prepare-download dialog (`TfrmPrepareDownload`), which a front end implements.
class PrepareDownloadView {
 public:
  // Modal. The choice once OK has been accepted; nothing when the user cancelled.
  virtual std::optional<PrepareDownloadChoice> Execute(const TUrlInfo& song,
                                                       const PrepareDownloadDefaults& defaults,
                                                       const PrepareDownloadActions& actions) = 0;
  // Whether the confirmed choice becomes the next dialog's proposal (save folder, format,
  // recent folders, tag histories): a person's does; a command's flags hold for it alone.
  virtual bool RemembersChoice() const { return true; }

 protected:
  ~PrepareDownloadView() = default;
};

}  // namespace tunevale
