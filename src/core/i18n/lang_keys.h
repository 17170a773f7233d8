#pragma once

#include <array>
#include <string_view>

// The catalogue of the language keys the program looks up: the sections of a language file and
// every text key of section "ResString". Code names a key only through these constants; the
// language files that ship hold a text for each of them.

namespace tunevale::langkey {

// Sections besides the one per window class.
inline constexpr std::string_view kResString = "ResString";
inline constexpr std::string_view kSkinRes = "skinres";
inline constexpr std::string_view kInfo = "Info";  // also read as "info": sections ignore case

// Names of section "Info".
inline constexpr std::string_view kInfoLanguage = "Language";
inline constexpr std::string_view kInfoVersion = "Version";
inline constexpr std::string_view kInfoTranslator = "Translator";
inline constexpr std::string_view kInfoTestVer = "testver";

// Numbered errors are "ERRORMSG_" followed by the code in decimal.
inline constexpr std::string_view kErrorMessagePrefix = "ERRORMSG_";

inline constexpr std::string_view strAppName = "strAppName";
inline constexpr std::string_view MSGBOX_HavetoCurrentUser = "MSGBOX_HavetoCurrentUser";
inline constexpr std::string_view MSGBOX_SetAllUsers = "MSGBOX_SetAllUsers";
inline constexpr std::string_view MSGBOX_SetCurrentUser = "MSGBOX_SetCurrentUser";
inline constexpr std::string_view MSGBOX_TerminateDown = "MSGBOX_TerminateDown";
inline constexpr std::string_view MSGBOX_ClearAllDownloadList = "MSGBOX_ClearAllDownloadList";
inline constexpr std::string_view MSGBOX_RemoveTask = "MSGBOX_RemoveTask";
inline constexpr std::string_view MSGBOX_ContinueLastTask = "MSGBOX_ContinueLastTask";
inline constexpr std::string_view MSG_CANNOT_CREATEDIR = "MSG_CANNOT_CREATEDIR";
// The status of a task whose download is being made into its file.
inline constexpr std::string_view MSG_STATUS_CONVERTING = "MSG_STATUS_CONVERTING";
// The status of a task whose download waits for a free conversion.
inline constexpr std::string_view MSG_STATUS_WAITING_TO_CONVERT = "MSG_STATUS_WAITING_TO_CONVERT";
// %1: where the list that could not be read was kept.
inline constexpr std::string_view MSGBOX_ListUnreadable = "MSGBOX_ListUnreadable";
// %1: the list's file, %2: why it could not be written.
inline constexpr std::string_view MSGBOX_ListNotSaved = "MSGBOX_ListNotSaved";
inline constexpr std::string_view MSGBOX_LastVersionAlready = "MSGBOX_LastVersionAlready";
inline constexpr std::string_view MSGBOX_AutoCheckUpdate = "MSGBOX_AutoCheckUpdate";
// %1: the title of the task that has the song already, %2: what the list shows of its state.
inline constexpr std::string_view MSGBOX_TaskAlreadyQueued = "MSGBOX_TaskAlreadyQueued";
inline constexpr std::string_view ERRORMSG_1011 = "ERRORMSG_1011";  // %1: empty
inline constexpr std::string_view ERRORMSG_1014 = "ERRORMSG_1014";
inline constexpr std::string_view ERRORMSG_1015 = "ERRORMSG_1015";
inline constexpr std::string_view BLANKKEYWORD_TEXT = "BLANKKEYWORD_TEXT";
inline constexpr std::string_view CLEAR_KEYWORD = "CLEAR_KEYWORD";
inline constexpr std::string_view CLEAR_RECENT = "CLEAR_RECENT";
inline constexpr std::string_view CLEAR_ITEM = "CLEAR_ITEM";
// Template files, relative to the program data folder.
inline constexpr std::string_view ResultFileTpl = "ResultFileTpl";
inline constexpr std::string_view CategoryFileTpl = "CategoryFileTpl";
inline constexpr std::string_view KeywordListFileTpl = "KeywordListFileTpl";
// The failure notice's reason for a search answer that is neither results nor a page.
inline constexpr std::string_view MSG_NO_RESULT_ANSWER = "MSG_NO_RESULT_ANSWER";
// The status strip's running-task text before the first change of a task.
inline constexpr std::string_view MSG_NO_TASK = "MSG_NO_TASK";
// The accessible name of the main window's page tabs.
inline constexpr std::string_view MSG_PAGE_TABS = "MSG_PAGE_TABS";
// The status strip's running-task text for none, one and %1 tasks transferring.
inline constexpr std::string_view MSG_TASKS_NONE = "MSG_TASKS_NONE";
inline constexpr std::string_view MSG_TASKS_ONE = "MSG_TASKS_ONE";
inline constexpr std::string_view MSG_TASKS_MANY = "MSG_TASKS_MANY";
// The options' speed limit at 0.
inline constexpr std::string_view MSG_NO_SPEED_LIMIT = "MSG_NO_SPEED_LIMIT";
// A yt-dlp service's failures (i18n/service_failure.h), with what to do: %1 the detail, %2
// the oldest yt-dlp that still works.
inline constexpr std::string_view MSG_YTDLP_MISSING = "MSG_YTDLP_MISSING";
inline constexpr std::string_view MSG_YTDLP_OLD = "MSG_YTDLP_OLD";
inline constexpr std::string_view MSG_YTDLP_REFUSED = "MSG_YTDLP_REFUSED";
inline constexpr std::string_view MSG_YTDLP_OFFLINE = "MSG_YTDLP_OFFLINE";
inline constexpr std::string_view MSG_YTDLP_TIMEOUT = "MSG_YTDLP_TIMEOUT";
inline constexpr std::string_view MSG_YTDLP_FAILED = "MSG_YTDLP_FAILED";
// The options' Source page: the yt-dlp version while it is asked for, and what shows instead
// of a usable one (%1 the version or what the program wrote, %2 the oldest that works).
inline constexpr std::string_view MSG_YTDLP_LOOKING = "MSG_YTDLP_LOOKING";
inline constexpr std::string_view MSG_YTDLP_NOT_FOUND = "MSG_YTDLP_NOT_FOUND";
inline constexpr std::string_view MSG_YTDLP_TOO_OLD = "MSG_YTDLP_TOO_OLD";
inline constexpr std::string_view MSG_YTDLP_NO_VERSION = "MSG_YTDLP_NO_VERSION";
inline constexpr std::string_view MSG_YTDLP_NO_ANSWER = "MSG_YTDLP_NO_ANSWER";  // %1 seconds
// The Source page's fields that OK refuses.
inline constexpr std::string_view MSGBOX_BadYtDlpSearch = "MSGBOX_BadYtDlpSearch";
inline constexpr std::string_view MSGBOX_NoYtDlpProgram = "MSGBOX_NoYtDlpProgram";
inline constexpr std::string_view MSGBOX_NoYtDlpExtractors = "MSGBOX_NoYtDlpExtractors";

inline constexpr std::array kResStringKeys{
    strAppName,
    MSGBOX_HavetoCurrentUser,
    MSGBOX_SetAllUsers,
    MSGBOX_SetCurrentUser,
    MSGBOX_TerminateDown,
    MSGBOX_ClearAllDownloadList,
    MSGBOX_RemoveTask,
    MSGBOX_ContinueLastTask,
    MSG_CANNOT_CREATEDIR,
    MSG_STATUS_CONVERTING,
    MSG_STATUS_WAITING_TO_CONVERT,
    MSGBOX_ListUnreadable,
    MSGBOX_ListNotSaved,
    MSGBOX_LastVersionAlready,
    MSGBOX_AutoCheckUpdate,
    MSGBOX_TaskAlreadyQueued,
    ERRORMSG_1011,
    ERRORMSG_1014,
    ERRORMSG_1015,
    BLANKKEYWORD_TEXT,
    CLEAR_KEYWORD,
    CLEAR_RECENT,
    CLEAR_ITEM,
    ResultFileTpl,
    CategoryFileTpl,
    KeywordListFileTpl,
    MSG_NO_RESULT_ANSWER,
    MSG_NO_SPEED_LIMIT,
    MSG_NO_TASK,
    MSG_TASKS_NONE,
    MSG_TASKS_ONE,
    MSG_TASKS_MANY,
    MSG_PAGE_TABS,
    MSG_YTDLP_MISSING,
    MSG_YTDLP_OLD,
    MSG_YTDLP_REFUSED,
    MSG_YTDLP_OFFLINE,
    MSG_YTDLP_TIMEOUT,
    MSG_YTDLP_FAILED,
    MSG_YTDLP_LOOKING,
    MSG_YTDLP_NOT_FOUND,
    MSG_YTDLP_TOO_OLD,
    MSG_YTDLP_NO_VERSION,
    MSG_YTDLP_NO_ANSWER,
    MSGBOX_BadYtDlpSearch,
    MSGBOX_NoYtDlpProgram,
    MSGBOX_NoYtDlpExtractors,
};

}  // namespace tunevale::langkey
