/*
 * Holds the English texts built into the program, one constant table for each window, and joins
 * them into the LangData that BuiltInLangData returns. Each entry names its window, the component
 * and property the text belongs to ("btnOk.Caption", "lvDL.Columns[0].Caption"), and the text. The
 * tables take their size from their initialisers, so a new text needs only a line in the right
 * table. A new window needs a table of its own and a place in the list BuiltInLangData passes.
 */
#include "i18n/builtin_texts.h"

#include <array>

namespace tunevale {

namespace {

using Text = LangData::Text;

// The window name shared by every entry of the table that follows.
constexpr std::string_view kMain = window::TfrmMainForm;
// Main window: Caption and Hint pairs for the actions and menu items, the tabs, the download
// list's four columns by index, and the search and advanced-search panels. An '&' in a caption
// marks the following letter as the access key, as in "&Exit". ".Lines" and ".Items" values hold
// one line per entry, each ended by CR LF.
constexpr std::array kMainFormTexts{
    Text{kMain, "frmMainForm.Caption", "Tunevale"},
    Text{kMain, "acAlwaysOnTop.Caption", "&Always On Top"},
    Text{kMain, "acAlwaysOnTop.Hint", "Always On Top"},
    Text{kMain, "acSkin.Caption", "Change &Skin"},
    Text{kMain, "acSkin.Hint", "Change Skin"},
    Text{kMain, "acLanguage.Caption", "Change &Language"},
    Text{kMain, "acLanguage.Hint", "Change Language"},
    Text{kMain, "acAbout.Caption", "&About..."},
    Text{kMain, "acAbout.Hint", "About Tunevale"},
    Text{kMain, "acHelp.Caption", "&Help Center..."},
    Text{kMain, "acHelp.Hint", "Help"},
    Text{kMain, "acHome.Caption", "Home &Page..."},
    Text{kMain, "acHome.Hint", "Home Page"},
    Text{kMain, "acUpdate.Caption", "&Update..."},
    Text{kMain, "acUpdate.Hint", "Update..."},
    Text{kMain, "acOption.Caption", "&Options..."},
    Text{kMain, "acOption.Hint", "Options"},
    Text{kMain, "acExit.Caption", "&Exit"},
    Text{kMain, "acExit.Hint", "Exit"},
    Text{kMain, "acGetMoreLanguage.Caption", "&More Languages..."},
    Text{kMain, "actOpenFile.Caption", "&Open Destination File"},
    Text{kMain, "actOpenContainingFolder.Caption", "Open Destination &Folder"},
    Text{kMain, "actRestart.Caption", "&Download again"},
    Text{kMain, "actRemoveTask.Caption", "&Remove Task"},
    Text{kMain, "actMoveUp.Caption", "Move &Up"},
    Text{kMain, "actMoveDown.Caption", "Move Do&wn"},
    Text{kMain, "actClearFinishedTask.Caption", "Clear &Completed"},
    Text{kMain, "actClearAll.Caption", "R&emove All"},
    Text{kMain, "miEffects.Caption", "&File"},
    Text{kMain, "miView.Caption", "&View"},
    Text{kMain, "AlwaysOnTop1.Caption", "&Always On Top"},
    Text{kMain, "AlwaysOnTop1.Hint", "Always On Top"},
    Text{kMain, "DownloadList1.Caption", "&Download List"},
    Text{kMain, "HotSongs1.Caption", "&Hot Songs"},
    Text{kMain, "Categories1.Caption", "&Categories"},
    Text{kMain, "miTools.Caption", "&Tools"},
    Text{kMain, "miHelp.Caption", "&Help"},
    Text{kMain, "miDefaultSkin.Caption", "&Default"},
    Text{kMain, "Open1.Caption", "Open..."},
    Text{kMain, "tsHome.Caption", "Hot Songs"},
    Text{kMain, "tsResult.Caption", "Result"},
    Text{kMain, "tsCategory.Caption", "Categories"},
    Text{kMain, "btnDownloadList.Caption", "Download List"},
    Text{kMain, "lvDL.Columns[0].Caption", "Title"},
    Text{kMain, "lvDL.Columns[1].Caption", "Save Location"},
    Text{kMain, "lvDL.Columns[2].Caption", "Length"},
    Text{kMain, "lvDL.Columns[3].Caption", "Status"},
    Text{kMain, "spSkinButton2.Caption", "&Download Settings"},
    Text{kMain, "spSkinStdLabel2.Caption", "Search Keywords"},
    Text{kMain, "btnSearchNow.Caption", "Search MP3 Now!"},
    Text{kMain, "cbAdvanceOptions.Caption", "Advance"},
    Text{kMain, "tlbInfo.Lines",
         "Don't know what to look for?\r\n"
         "\r\n"
         "\"Hot Songs\" recommends you then Billboard Hot 100 every week.\r\n"
         "\r\n"
         "\"Categories\" lists the hottest songs of 14 categories.\r\n"},
    Text{kMain, "lbAdv.Caption", "Advance Search"},
    Text{kMain, "lbAdvArtist.Caption", "Artist:"},
    Text{kMain, "lbAdvTitle.Caption", "Title:"},
    Text{kMain, "lbAdvAlbum.Caption", "Album:"},
    Text{kMain, "lbAdvEdition.Caption", "Edition:"},
    Text{kMain, "edtEdition.Items",
         "search all editions\r\nlive edtion\r\nunplugged edtion\r\nremix edition\r\n"
         "cover edition\r\npiano edition\r\nguitar edition\r\n"},
    Text{kMain, "cbAdv.Caption", "Advance"},
    Text{kMain, "btnAdvSearch.Caption", "Search MP3 Now!"},
    Text{kMain, "actPauseTask.Caption", "&Pause"},
    Text{kMain, "actResumeTask.Caption", "Re&sume"},
    Text{kMain, "actPauseAll.Caption", "Pause &All"},
    Text{kMain, "actResumeAll.Caption", "Resume A&ll"},
    Text{kMain, "btnSystemMenu.Hint", "System menu"},
};

// The same key under another window is a separate text: "btnBrowse.Caption" is "..." here and
// "&Browse..." in the options window.
constexpr std::string_view kPrepare = window::TfrmPrepareDownload;
// Prepare-download dialog: "cbType.Items" lists the formats, one per line. The show and hide
// captions belong to the two tag-section buttons.
constexpr std::array kPrepareDownloadTexts{
    Text{kPrepare, "frmPrepareDownload.Caption", "Download MP3"},
    Text{kPrepare, "lbFileName.Caption", "File Name"},
    Text{kPrepare, "lbSaveTo.Caption", "Save Location"},
    Text{kPrepare, "btnBrowse.Caption", "..."},
    Text{kPrepare, "lbType.Caption", "Format"},
    Text{kPrepare, "cbType.Items", "mp3\r\naac\r\nm4a\r\n"},
    Text{kPrepare, "lbTitle.Caption", "Title"},
    Text{kPrepare, "lbArtist.Caption", "Artist"},
    Text{kPrepare, "lbAlbum.Caption", "Album"},
    Text{kPrepare, "cbAutoRename.Caption", "Auto modify filename."},
    Text{kPrepare, "btnShowTagEdit.Caption", "Show tag edit"},
    Text{kPrepare, "btnHideTagEdit.Caption", "Hide tag edit"},
    Text{kPrepare, "btnDownload.Caption", "&OK"},
    Text{kPrepare, "btnCancel.Caption", "&Cancel"},
};

constexpr std::string_view kOptions = window::TfrmOptionForm;
// Options window: the General, Songs and Source pages, with the Source page's note that its
// changes wait for the next start.
constexpr std::array kOptionFormTexts{
    Text{kOptions, "frmOptionForm.Caption", "Options"},
    Text{kOptions, "tsGeneral.Caption", "General"},
    Text{kOptions, "cbAutoRun.Caption", "Start Tunevale when I log on"},
    Text{kOptions, "cbAutoUpdate.Caption", "Check for updates when Tunevale starts"},
    Text{kOptions, "lbSettingfor.Caption", "Adopt the settings of"},
    Text{kOptions, "cbAllUsers.Items", "All Users\r\nCurrent User\r\n\r\n"},
    Text{kOptions, "cbRestart.Caption", "Restart incomplete task when start"},
    Text{kOptions, "cbShowAddTask.Caption", "Show downloadlist when new task added"},
    Text{kOptions, "lbTempDir.Caption", "Temporary file location"},
    Text{kOptions, "btnBrowse.Caption", "&Browse..."},
    Text{kOptions, "spSkinStdLabel1.Caption", "Max simultaneous jobs"},
    Text{kOptions, "lbSpeedLimit.Caption", "Speed limit"},
    Text{kOptions, "btnClearShowAgainFlag.Caption", "Clear Show Again Flag"},
    Text{kOptions, "tsSongs.Caption", "Songs"},
    Text{kOptions, "lbID3Version.Caption", "ID3 version"},
    Text{kOptions, "cbReplayGain.Caption", "Write ReplayGain (even loudness)"},
    Text{kOptions, "tsSource.Caption", "Source"},
    Text{kOptions, "lbSource.Caption", "Source"},
    Text{kOptions, "lbYtDlpSearch.Caption", "Search key"},
    Text{kOptions, "lbYtDlpProgram.Caption", "yt-dlp program"},
    Text{kOptions, "btnYtDlpBrowse.Caption", "..."},
    Text{kOptions, "lbYtDlpExtractors.Caption", "Extractors"},
    Text{kOptions, "lbYtDlpVersion.Caption", "Version found"},
    Text{kOptions, "lbSourceNote.Caption",
         "Changes on this page take effect at the next start of Tunevale."},
    Text{kOptions, "btnOk.Caption", "&OK"},
    Text{kOptions, "btnCancel.Caption", "Cancel"},
    Text{kOptions, "cbNotify.Caption", "Notify me when songs are saved"},
    Text{kOptions, "cbPreventSleep.Caption", "No sleep while downloading"},
};

constexpr std::string_view kDownloadSettings = window::TfrmDownloadSettings;
// Download settings window: several keys repeat the options window's under this window's name;
// "cbShowAddTask.Caption" has a shorter text here.
constexpr std::array kDownloadSettingsTexts{
    Text{kDownloadSettings, "frmDownloadSettings.Caption", "Download Settings"},
    Text{kDownloadSettings, "cbRestart.Caption", "Restart incomplete task when start"},
    Text{kDownloadSettings, "cbShowAddTask.Caption", "Show list when add task"},
    Text{kDownloadSettings, "spSkinStdLabel1.Caption", "Max simultaneous jobs"},
    Text{kDownloadSettings, "btnHide.Caption", "&OK"},
    Text{kDownloadSettings, "spSkinButton1.Caption", "&Cancel"},
};

constexpr std::string_view kAbout = window::TfrmAboutForm;
// About window: "%1" is kept in the version line as it stands.
constexpr std::array kAboutFormTexts{
    Text{kAbout, "frmAboutForm.Caption", "About Tunevale"},
    Text{kAbout, "lbAbout.Lines", "Tunevale"},
    Text{kAbout, "lbVersion.Lines", "Version %1"},
    Text{kAbout, "lbNotice.Lines",
         "Tunevale saves songs for your own listening. Please respect the rights of the "
         "artists and the terms of the sites you use."},
    Text{kAbout, "btnOK.Caption", "&OK"},
};

}  // namespace

// The five tables are passed in this order; a table left out of this list is not among the
// built-in texts.
LangData BuiltInLangData() {
  return LangData({kMainFormTexts, kPrepareDownloadTexts, kOptionFormTexts, kDownloadSettingsTexts,
                   kAboutFormTexts});
}

}  // namespace tunevale
