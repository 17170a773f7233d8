/*
 * Holds the prepare-download dialog's settings rules. LoadDialogSettings reads the folder, format,
 * rename flag and the three lists, and proposes artist, title and file name; ProposedChoice copies
 * that proposal. CheckDownloadChoice checks an OK; SaveDialogSettings writes the choice back in
 * one batch and skips list entries that did not change. Helpers decode HTML character references
 * in titles into UTF-8. Other helpers map a format text to its index in kConvertTypes and back;
 * anything unknown maps to index 0.
 */
#include "forms/prepare_download.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "config/key_access.h"
#include "config/settings_batch.h"
#include "i18n/lang_keys.h"
#include "pipeline/song_names.h"
#include "platform/shell_folders.h"
#include "util/files.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

// A count edited by hand into the billions must not stall the dialog.
constexpr int kMaxStoredEntries = 1000;

// Encodes one Unicode scalar value as UTF-8. NumericReference keeps it at most 0x10FFFF and
// outside the surrogates, so four bytes is the most. Example: 0xE9 gives 0xC3 (0xC0 | 3), then
// 0xA9 (0x80 | 0x29).
void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// "#65" as a Unicode scalar value; nothing for anything else.
std::optional<uint32_t> NumericReference(std::string_view name) {
  // The size limit allows '#' and at most seven digits, so the value stays below 10,000,000 and
  // code cannot overflow. The range check then rejects anything above 0x10FFFF. "#65" gives 65;
  // "#0", "#x41" and "#55296" (a surrogate) give nothing.
  if (name.size() < 2 || name.size() > 8 || name[0] != '#') return std::nullopt;
  uint32_t code = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + static_cast<uint32_t>(c - '0');
  }
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

// One bad reference fails the whole text, so the caller keeps the title as it came. "Tom &amp;
// Jerry" gives "Tom & Jerry". Both "&nbsp;" and a lone "&" with no ';' later give nothing. Setting
// i to end lets the loop's ++i step past the ';'.
std::optional<std::string> DecodeCharacterReferences(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const size_t end = text.find(';', i);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (const auto code = NumericReference(name)) {
      AppendUtf8(*code, out);
    } else {
      return std::nullopt;
    }
    i = end;
  }
  return out;
}

std::vector<std::string> ReadList(const TSettings& settings, const SettingList& list) {
  std::vector<std::string> entries;
  // The stored count is clamped to 0..1000, so a negative count reads nothing. Empty entries are
  // dropped, so the result can be shorter than the count.
  const int count = std::clamp(Read(settings, list.count), 0, kMaxStoredEntries);
  for (int i = 0; i < count; ++i) {
    std::string entry = ReadItem(settings, list, i);
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

std::string ConvertTypeAt(int index) {
  // An index outside the table falls back to the first format, as ConvertTypeIndex does for an
  // unknown text.
  const bool known = index >= 0 && index < static_cast<int>(kConvertTypes.size());
  return std::string(kConvertTypes[known ? index : 0]);
}

int ConvertTypeIndex(std::string_view convertType) {
  const auto found = std::find(kConvertTypes.begin(), kConvertTypes.end(), convertType);
  return found == kConvertTypes.end() ? 0 : static_cast<int>(found - kConvertTypes.begin());
}

// Every write rewrites the whole settings file, so list entries that did not change are not
// written again. Inside a batch a write only changes the value held; the batch's end flushes.
class DialogSettingsWriter {
 public:
  explicit DialogSettingsWriter(TSettings& settings) : settings_(settings) {}

  void Entries(const SettingList& list, const std::vector<std::string>& entries) {
    // The entries are written first and the count last. Stored entries past the new count are left
    // in the file.
    for (size_t i = 0; i < entries.size(); ++i) Entry(list, static_cast<int>(i), entries[i]);
    static_cast<void>(Write(settings_, list.count, static_cast<int>(entries.size())));
  }

  // The entries, and the confirmed text after them unless they hold it already.
  void History(const SettingList& list, std::vector<std::string> entries,
               const std::string& confirmed) {
    // The confirmed text is appended even when it is empty (no album). ReadList drops that empty
    // entry at the next load.
    if (std::find(entries.begin(), entries.end(), confirmed) == entries.end()) {
      entries.push_back(confirmed);
    }
    Entries(list, entries);
  }

 private:
  void Entry(const SettingList& list, int index, const std::string& value) {
    // Only an entry that differs from the stored value is written.
    if (ReadItem(settings_, list, index) != value) {
      static_cast<void>(WriteItem(settings_, list, index, value));
    }
  }

  TSettings& settings_;
};

}  // namespace

PrepareDownloadDefaults LoadDialogSettings(TSettings& settings, const TUrlInfo& song) {
  PrepareDownloadDefaults defaults;
  // The desktop folder is used when "MusicSaveTo" has no value.
  defaults.folder = Read(settings, key::MusicSaveTo, GetUserShellFolder(ShellFolder::kDesktop));
  defaults.format = ConvertTypeAt(Read(settings, key::MusicConvertingType));
  defaults.autoRename = Read(settings, key::AutoRename);
  defaults.recentFolders = ReadList(settings, key::SaveTo);
  defaults.artists = ReadList(settings, key::Artists);
  defaults.albums = ReadList(settings, key::Albums);
  defaults.showTagEdit = Read(settings, key::ShowMp3TagEdit);
  // A settings write that fails is kept in memory and goes out with the next one.
  static_cast<void>(Write(settings, key::ShowMp3TagEdit, defaults.showTagEdit));
  // The title is decoded before the artist and title are split from it.
  const SongNames names = SongNamesFromSource(DecodeEntryTitle(song.Title), song.Artist);
  defaults.artist = names.artist;
  defaults.title = names.title;
  // For example, artist "A", title "B" and format "mp3" give "A-B.mp3".
  defaults.fileName = FileNameFromTags(defaults.artist, defaults.title, defaults.format);
  return defaults;
}

PrepareDownloadChoice ProposedChoice(const PrepareDownloadDefaults& defaults) {
  PrepareDownloadChoice choice;
  choice.title = defaults.title;
  choice.artist = defaults.artist;
  choice.format = defaults.format;
  choice.folder = defaults.folder;
  choice.fileName = defaults.fileName;
  choice.autoRename = defaults.autoRename;
  choice.recentFolders = defaults.recentFolders;
  choice.artists = defaults.artists;
  choice.albums = defaults.albums;
  return choice;
}

std::string DecodeEntryTitle(std::string_view title) {
  return DecodeCharacterReferences(title).value_or(std::string(title));
}

std::string FileNameFromTags(std::string_view artist, std::string_view title,
                             std::string_view convertType) {
  std::string name;
  if (!artist.empty()) name.append(artist).append("-");
  return name.append(title).append(".").append(convertType);
}

void AddBrowsedFolder(const std::string& chosen, std::string& folderText,
                      std::vector<std::string>& recentFolders) {
  // An empty choice, or the folder already in the text, changes nothing. Otherwise the choice goes
  // to the front and the list is cut back to kMaxRecentFolders.
  if (chosen.empty() || chosen == folderText) return;
  folderText = chosen;
  recentFolders.insert(recentFolders.begin(), chosen);
  if (recentFolders.size() > kMaxRecentFolders) recentFolders.resize(kMaxRecentFolders);
}

namespace {

// The typed name made valid with the extension as typed, or added; empty when nothing is left
// before the extension (a name of dots, slashes or control characters).
std::string SavedFileName(std::string_view fileName, std::string_view extension) {
  // The extension test ignores case: "Song.MP3" with ".mp3" keeps "Song" and ".MP3", while "Song"
  // becomes "Song.mp3". Only the stem is made valid; the extension is kept as typed.
  const std::string typed = Trim(fileName);
  const bool hasExtension =
      typed.size() >= extension.size() &&
      SameText(std::string_view(typed).substr(typed.size() - extension.size()), extension);
  const size_t stemSize = hasExtension ? typed.size() - extension.size() : typed.size();
  const std::string stem = MakeValidFileName(std::string_view(typed).substr(0, stemSize));
  if (stem.empty()) return {};
  return stem + (hasExtension ? typed.substr(stemSize) : std::string(extension));
}

}  // namespace

std::string GetTargetPath(std::string_view folder, std::string_view fileName,
                          std::string_view extension) {
  // An invalid name leaves only the folder with a trailing slash; CheckDownloadChoice refuses such
  // a name before a path is needed.
  return IncludeTrailingSlash(folder) + SavedFileName(fileName, extension);
}

PrepareDownloadCheck CheckDownloadChoice(const PrepareDownloadChoice& choice, MessageBoxes& boxes) {
  // A name of nothing but characters a file name cannot hold would leave only the extension.
  if (SavedFileName(choice.fileName, "." + choice.format).empty()) {
    return PrepareDownloadCheck::kFocusFileName;
  }
  if (choice.folder.empty()) return PrepareDownloadCheck::kFocusFolder;
  // A missing folder is created here, with its parents, before the choice is accepted.
  if (!ForceDirectories(choice.folder)) {
    boxes.ShowMessageBox(langkey::MSG_CANNOT_CREATEDIR, {}, kShowAgainCannotCreateDir,
                         MessageKind::kError, MessageButtons::kOk, kResultNone);
    return PrepareDownloadCheck::kFocusFolder;
  }
  return PrepareDownloadCheck::kAccepted;
}

void SaveDialogSettings(TSettings& settings, const PrepareDownloadChoice& choice) {
  // The batch holds every write in memory and flushes once, when it leaves scope at the end of the
  // function.
  SettingsBatch batch(settings);
  static_cast<void>(Write(settings, key::MusicSaveTo, choice.folder));
  static_cast<void>(Write(settings, key::MusicConvertingType, ConvertTypeIndex(choice.format)));
  static_cast<void>(Write(settings, key::AutoRename, choice.autoRename));
  DialogSettingsWriter writer(settings);
  // The recent folders are stored as the dialog lists them; the chosen folder is added to them
  // only by AddBrowsedFolder.
  writer.Entries(key::SaveTo, choice.recentFolders);
  writer.History(key::Artists, choice.artists, choice.artist);
  writer.History(key::Albums, choice.albums, choice.album);
}

}  // namespace tunevale
