#pragma once

#include <string_view>

// The catalogue of every key the program reads from const.dat/oem.dat (constants) or reads and
// writes in Setting.dat (settings), with its type and default. Code reaches the stores only
// through these keys (see key_access.h); no key name is spelled anywhere else.

namespace tunevale {

struct ConstText {
  std::string_view name;
  std::string_view fallback;
};
struct ConstInt {
  std::string_view name;
  int fallback;
};
struct ConstBool {
  std::string_view name;
  bool fallback;
};

struct SettingText {
  std::string_view name;
  std::string_view fallback;
};
struct SettingInt {
  std::string_view name;
  int fallback;
};
struct SettingBool {
  std::string_view name;
  bool fallback;
};
// Whole-day count since 30 December 1899.
struct SettingDay {
  std::string_view name;
  int fallback;
};

// Constants named by a prefix and a name chosen at run time ("URL." + a web link's name).
struct ConstFamily {
  std::string_view prefix;
};

// Numbered settings: prefix + index from 0, always kept with their count.
struct SettingList {
  std::string_view prefix;
  SettingInt count;
};

// A value of UserFlag.ini, section "Flag".
struct UserFlagBool {
  std::string_view name;
  bool fallback;
};

namespace key {

// Constants.
inline constexpr ConstText AppGUID{"App.GUID", ""};
inline constexpr ConstInt AppID{"App.ID", 0};
inline constexpr ConstText AppConfigPath{"App.ConfigPath", ""};
inline constexpr ConstText AppVer{"App.Ver", ""};
inline constexpr ConstInt AppSubVer{"App.SubVer", 0};
inline constexpr ConstText AppRegPath{"App.RegPath", ""};
inline constexpr ConstText AppMagicWord{"App.MagicWord", ""};
inline constexpr ConstText LanguageForce{"Language.Force", ""};
inline constexpr ConstBool UpdateEnable{"Update.Enable", false};
inline constexpr ConstBool UpdateNoAutoCheck{"Update.NoAutoCheck", false};
inline constexpr ConstBool DownloadListShowListWhenAddTaskDefault{
    "DownloadList.ShowListWhenAddTask", true};
inline constexpr ConstInt MainFormWidthDefault{"MainForm.Width", 888};
inline constexpr ConstInt MainFormHeightDefault{"MainForm.Height", 666};
inline constexpr ConstInt MainFormMinW{"MainForm.MinW", 800};
inline constexpr ConstInt MainFormMinH{"MainForm.MinH", 500};
inline constexpr ConstInt MainFormMaxW{"MainForm.MaxW", 800};
inline constexpr ConstInt MainFormMaxH{"MainForm.MaxH", 1000};
inline constexpr ConstInt ConvertOptionsAudioBitrate{"ConvertOptions.AudioBitrate", 64};
inline constexpr ConstText URLSearchURL{"URL.SearchURL", ""};
inline constexpr ConstText URLDownloadURL{
    "URL.DownloadURL",
    "http://127.0.0.1:8080/client/download.php?SC_KEY=%SC_KEY%&ID=%YT_ID%&TITLE=%YT_TITLE%"
    "&LONG=%YT_LONG%"};
inline constexpr ConstText URLHomeURL{"URL.HomeURL", ""};
// The video site's base address; a preview fetches its watch pages below it.
inline constexpr ConstText URLVideoSite{"URL.VideoSite", "http://127.0.0.1:8080"};
inline constexpr ConstText URLInfoURL{"URL.InfoURL", ""};
// A video's picture; %YT_ID% stands for the video id.
inline constexpr ConstText URLPictureURL{"URL.PictureURL",
                                         "http://127.0.0.1:8080/vi/%YT_ID%/hqdefault.jpg"};
inline constexpr ConstText URLRedirect{"URL.Redirect", ""};
inline constexpr ConstText URLHelp{"URL.help", ""};
inline constexpr ConstText URLHome{"URL.home", ""};
inline constexpr ConstText URLCategories{"URL.Categories", ""};
// The update service; its path "/update/?" is fixed, the host is ours to choose.
inline constexpr ConstText URLUpdateURL{"URL.UpdateURL", "http://127.0.0.1:8080/update/?"};
inline constexpr ConstFamily WebLinks{"URL."};
inline constexpr ConstText PatternSearchKey{
    "Pattern.searchkey", "<span  class=\"search-query\">&ldquo;(.*)&rdquo;</span>"};
inline constexpr ConstText PatternSearchCount{"Pattern.searchcount",
                                              "<strong>1 - 20</strong>(.*)</strong>"};
inline constexpr ConstText PatternList{"Pattern.list",
                                       "v120WrapperInner\"><a href=\"/watch\\?v=(.*)\"><img src="};
inline constexpr ConstText PatternRuntime{"Pattern.runtime", "<div class=\"runtime\">(.*)</div>"};
inline constexpr ConstText PatternTitle{"Pattern.title", "VidVert\\'\\);\\\">(.*)</a>"};
inline constexpr ConstText PatternPages{"Pattern.pages", "class=\"pagerNotCurrent\">(.*)</a>"};
inline constexpr ConstText PatternCurrentPage{"Pattern.currentpage",
                                              "<span class=\"pagerCurrent\">(.*)</span>"};
inline constexpr ConstText PatternPopularity{"Pattern.popularity",
                                             "<img class=\"ratingVS ratingVS-(.*)\" alt="};

// Settings. A default of "" where the using code computes it (the folders, the window
// position and size) is passed by that code.
inline constexpr SettingText Language{"Language", "English"};
inline constexpr SettingText Skin{"Skin", "Default"};
inline constexpr SettingBool FirstTimeRun{"FirstTimeRun", true};
inline constexpr SettingDay LastUpdateDate{"LastUpdateDate", 0};
inline constexpr SettingBool AutoCheckUpdate{"AutoCheckUpdate", true};
inline constexpr SettingBool AutoRun{"AutoRun", false};
inline constexpr SettingInt MaxTasks{"MaxTasks", 5};
// The download rate all running downloads share, in KB/s; 0 or less: none.
inline constexpr SettingInt SpeedLimit{"SpeedLimit", 0};
// Conversions at once; 0: one per processor core.
inline constexpr SettingInt MaxConversions{"MaxConversions", 0};
inline constexpr SettingText TemporaryDir{"TemporaryDir", ""};
// The largest stream a task downloads, in MiB; below 1 the default.
inline constexpr SettingInt MaxStreamMiB{"MaxStreamMiB", 2048};
inline constexpr SettingBool DownloadListShowListWhenAddTask{"DownloadList.ShowListWhenAddTask",
                                                             true};
inline constexpr SettingBool DLVisible{"DLVisible", false};
// How the list was left: its height in pixels (0: the window's default), the column it is
// sorted by (-1: queue order) and which way, and the text its rows are filtered by.
inline constexpr SettingInt DownloadListHeight{"DownloadList.Height", 0};
inline constexpr SettingInt DownloadListSortColumn{"DownloadList.SortColumn", -1};
inline constexpr SettingBool DownloadListSortDescending{"DownloadList.SortDescending", false};
inline constexpr SettingText DownloadListFilter{"DownloadList.Filter", ""};
inline constexpr SettingInt MainFormLeft{"MainForm.Left", 0};
inline constexpr SettingInt MainFormTop{"MainForm.Top", 0};
inline constexpr SettingInt MainFormWidth{"MainForm.Width", 888};
inline constexpr SettingInt MainFormHeight{"MainForm.Height", 666};
inline constexpr SettingList Keywords{"keyword", {"keywordCount", 0}};
inline constexpr SettingText MusicSaveTo{"MusicSaveTo", ""};
// The yt-dlp service that a program without a site of its own starts: the yt-dlp program (a
// name looked up in PATH, or a path), its search key, and the only extractors it may use, as
// yt-dlp's --use-extractors takes them (those of the default search's site).
inline constexpr SettingText YtDlpProgram{"YtDlpProgram", "yt-dlp"};
inline constexpr SettingText YtDlpSearch{"YtDlpSearch", "ytsearch"};
inline constexpr SettingText YtDlpExtractors{"YtDlpExtractors", "youtube,youtube:search"};
inline constexpr SettingList SaveTo{"SaveTo", {"SaveToCount", 0}};
inline constexpr SettingList Artists{"Artist", {"ArtistCount", 0}};
inline constexpr SettingList Albums{"Album", {"AlbumCount", 0}};
inline constexpr SettingInt MusicConvertingType{"MusicConvertingType", 0};
inline constexpr SettingBool AutoRename{"AutoRename", true};
inline constexpr SettingBool ShowMp3TagEdit{"ShowMp3TagEdit", false};
// The ID3v2 version of the tags written: 3 or 4.
inline constexpr SettingInt ID3Version{"ID3Version", 4};
// Whether the songs' loudness is measured and written as ReplayGain.
inline constexpr SettingBool ReplayGain{"ReplayGain", true};

// UserFlag.ini: which folder holds Setting.dat (absent: not chosen yet, reads as all users).
inline constexpr UserFlagBool AllUsers{"AllUsers", true};

}  // namespace key

// Names of the web links the program opens or asks ("URL." + name).
namespace weblink {
inline constexpr std::string_view Categories = "Categories";
inline constexpr std::string_view help = "help";
inline constexpr std::string_view home = "home";
}  // namespace weblink

// Identifiers of message boxes whose "don't show again" choice Setting.dat remembers.
enum ShowAgainId : int {
  kShowAgainCannotCreateDir = 19,   // "MSG_CANNOT_CREATEDIR"
  kShowAgainContinueLastTask = 24,  // "MSGBOX_ContinueLastTask"
};

}  // namespace tunevale
