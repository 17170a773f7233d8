/*
 * Exercises the settings dialogs and the About box against a real settings store kept in a
 * temporary folder. Each test builds the fixture's settings, message-box recorder, event loop and
 * engine window, then constructs a TfrmOptionForm, TfrmDownloadSettings or TfrmAboutForm over
 * them. It drives the widgets, clicks OK, Cancel or Hide, and checks what Read, ReadSetting or the
 * files on disk hold afterwards. Recording views take the place of message boxes and the folder
 * picker, so tests can script answers and count questions. ExpectOnThePageAlone checks where added
 * controls sit, and VersionScript writes small shell programs that print a chosen version.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "app/restart.h"
#include "config/key_access.h"
#include "gui/desktop/desktop_settings.h"
#include "gui/forms/about_form.h"
#include "gui/forms/download_settings_form.h"
#include "gui/forms/option_form.h"
#include "gui/i18n/qt_text.h"
#include "gui/modal_dialogs.h"
#include "i18n/lang_keys.h"
#include "platform/autostart.h"
#include "support/recording_folder_picker_view.h"
#include "support/recording_message_box_view.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"
#include "util/files.h"

namespace tunevale {
namespace {

// Members are built in declaration order. dir_ comes first, and config_ sets XDG_CONFIG_HOME into
// it before settings_ is built. engine_ takes settings_, boxes_ and loop_, so it must be declared
// after all three.
class SettingsDialogsTest : public testing::Test {
 protected:
  SettingsDialogsTest() {
    // The autostart checks in the tests look for an entry under this same window name.
    engine_.SetMainWindow([] { return std::string("Tunevale"); });
  }

  test::TempDir dir_;
  // Pointing XDG_CONFIG_HOME into the temporary folder keeps autostart entries written by the
  // tests inside that folder.
  test::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.Path("config")};
  // The three folders are the program's data directory, then a per-user folder and a common
  // folder, both inside dir_.
  TSettings settings_{{TUNEVALE_DATA_DIR, dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView boxes_;
  EventLoop loop_;
  TfrmEngineWnd engine_{settings_, boxes_, loop_};
  test::RecordingFolderPickerView picker_;
};

// Parts added to a page neither cover another visible part of it nor leave it.
void ExpectOnThePageAlone(const QWidget& page, std::initializer_list<const QWidget*> parts) {
  for (const QWidget* added : parts) {
    // geometry() is relative to the parent, so this compares in the page's own coordinates only
    // when each part is a direct child of the page.
    EXPECT_TRUE(page.rect().contains(added->geometry())) << added->objectName().toStdString();
    for (const QWidget* other :
         page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // A part always intersects itself, and hidden siblings may share space, so both are skipped.
      if (other == added || other->isHidden()) continue;
      EXPECT_FALSE(added->geometry().intersects(other->geometry()))
          << added->objectName().toStdString() << " " << other->objectName().toStdString();
    }
  }
}

// The two dialogs read the same MaxTasks key with different defaults and ranges. Unset, the
// options form shows 5 and the download form shows 1. A stored 15 shows as 10 in the options form
// but stays 15 in the download form.
TEST_F(SettingsDialogsTest, JobLimitDefaultsAndRangesDifferBetweenTheDialogs) {
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    TfrmDownloadSettings download(nullptr, engine_);
    EXPECT_EQ(options.edtMaxTasks->value(), 5);
    EXPECT_EQ(download.edtMaxTasks->value(), 1);
    // Hide in the download dialog stores its value, so the unchanged 1 is written.
    download.btnHide->click();
    EXPECT_EQ(Read(settings_, key::MaxTasks), 1);
  }
  // 15 lies above the options form's maximum, so its spin box clamps it to 10.
  EXPECT_TRUE(Write(settings_, key::MaxTasks, 15));
  TfrmOptionForm options(nullptr, engine_, picker_, {});
  TfrmDownloadSettings download(nullptr, engine_);
  EXPECT_EQ(options.edtMaxTasks->value(), 10);
  EXPECT_EQ(download.edtMaxTasks->value(), 15);
  // OK stores the clamped 10 over the 15 and also passes it on to engine_.md().
  options.btnOk->click();
  EXPECT_EQ(Read(settings_, key::MaxTasks), 10);
  EXPECT_EQ(engine_.md().GetMaxTasks(), 10);
}

TEST_F(SettingsDialogsTest, OkOnAFreshInstallationWritesEveryOption) {
  TfrmOptionForm options(nullptr, engine_, picker_, {});
  // The update switch stays hidden because Update.Enable is unset, yet OK still writes
  // AutoCheckUpdate below.
  EXPECT_TRUE(options.cbAutoUpdate->isHidden()) << "Update.Enable is not set";
  EXPECT_TRUE(options.cbRestart->isChecked());
  EXPECT_TRUE(options.cbShowAddTask->isChecked());
  EXPECT_FALSE(options.cbAutoRun->isChecked());
  // Neither the scope choice nor the temporary-folder controls are shown on this installation.
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{options.cbAllUsers, options.lbTempDir,
                                       options.edtTemporaryLocation, options.btnBrowse}) {
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  }
  options.cbAutoRun->setChecked(true);
  options.cbRestart->setChecked(false);
  options.btnOk->click();

  EXPECT_EQ(options.result(), QDialog::Accepted);
  EXPECT_TRUE(Read(settings_, key::AutoCheckUpdate));
  // Reading with a default of false tells a written true apart from a key whose own default is
  // true.
  EXPECT_TRUE(settings_.ReadSettingBool("AutoCheckUpdate", false)) << "written, not defaulted";
  // The default temporary folder is the settings folder plus "Downloading/".
  EXPECT_EQ(Read(settings_, key::TemporaryDir), settings_.SettingsDir() + "Downloading/");
  EXPECT_TRUE(Read(settings_, key::AutoRun));
  // Checking AutoRun and pressing OK creates the autostart entry.
  EXPECT_TRUE(FileExists(AutostartEntryPath("Tunevale")));
  // The unchecked restart box is stored as the show-again answer for continuing the last task,
  // read back as 2. The next dialog then shows the box unchecked.
  EXPECT_EQ(settings_.GetShowAgainResult(kShowAgainContinueLastTask), 2);

  TfrmOptionForm again(nullptr, engine_, picker_, {});
  EXPECT_FALSE(again.cbRestart->isChecked());
  again.cbAutoRun->setChecked(false);
  again.btnOk->click();
  // Unchecking AutoRun and pressing OK removes the autostart entry again.
  EXPECT_FALSE(FileExists(AutostartEntryPath("Tunevale")));
}

TEST_F(SettingsDialogsTest, TheDesktopSwitchesAreOnByDefaultAndStoredOnOk) {
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    // These boxes are found by object name. The ASSERT stops the test before either pointer is
    // dereferenced if one is missing.
    auto* notify = options.findChild<QCheckBox*>("cbNotify");
    auto* preventSleep = options.findChild<QCheckBox*>("cbPreventSleep");
    ASSERT_TRUE(notify && preventSleep);
    EXPECT_TRUE(notify->isChecked());
    EXPECT_TRUE(preventSleep->isChecked());
    ExpectOnThePageAlone(*options.tsGeneral, {notify, preventSleep});
    notify->setChecked(false);
    options.btnOk->click();
  }
  EXPECT_FALSE(Read(settings_, key::DesktopNotifications));
  // PreventSleep was left unchanged, but OK still writes it rather than leaving it to its default.
  EXPECT_TRUE(settings_.ReadSettingBool("PreventSleep", false)) << "written, not defaulted";
  TfrmOptionForm again(nullptr, engine_, picker_, {});
  EXPECT_FALSE(again.findChild<QCheckBox*>("cbNotify")->isChecked());
  again.findChild<QCheckBox*>("cbPreventSleep")->setChecked(false);
  // Cancel drops the unchecked box, so the stored true survives.
  again.btnCancel->click();
  EXPECT_TRUE(Read(settings_, key::PreventSleep));
}

// The limit reads "No limit" at 0, in the language of the window; a stored value below 0 is
// none; OK stores what is shown, and the download settings dialog leaves it alone.
TEST_F(SettingsDialogsTest, TheSpeedLimitIsShownStoredAndKeptByTheOtherDialog) {
  // A stored -20 counts as no limit: the spin box shows 0 with its special "No limit" text.
  EXPECT_TRUE(Write(settings_, key::SpeedLimit, -20));
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    EXPECT_EQ(options.edtSpeedLimit->value(), 0);
    EXPECT_EQ(options.edtSpeedLimit->text(), "No limit");
    ExpectOnThePageAlone(*options.tsGeneral,
                         {options.edtSpeedLimit, options.findChild<QLabel*>("lbSpeedLimit")});
    options.edtSpeedLimit->setValue(500);
    // Any non-zero value is shown with a KB/s suffix.
    EXPECT_EQ(options.edtSpeedLimit->text(), "500 KB/s");
    options.btnOk->click();
  }
  EXPECT_EQ(Read(settings_, key::SpeedLimit), 500);
  // A temporary download dialog is hidden at once. It must not overwrite the 500 it does not edit.
  TfrmDownloadSettings(nullptr, engine_).btnHide->click();
  EXPECT_EQ(Read(settings_, key::SpeedLimit), 500);
  // After switching language, a newly built dialog shows the 0 text in German, and the layout must
  // still fit the longer label.
  engine_.SetLanguage("German");
  TfrmOptionForm german(nullptr, engine_, picker_, {});
  EXPECT_EQ(german.edtSpeedLimit->value(), 500);
  german.edtSpeedLimit->setValue(0);
  EXPECT_EQ(german.edtSpeedLimit->text(), "Unbegrenzt");
  ExpectOnThePageAlone(*german.tsGeneral,
                       {german.edtSpeedLimit, german.findChild<QLabel*>("lbSpeedLimit")});
}

TEST_F(SettingsDialogsTest, ClearShowAgainActsAtOnceEvenWhenCancelled) {
  // Turning the show-again flag off with a stored answer makes the restart box start unchecked.
  EXPECT_TRUE(settings_.SetShowAgain(kShowAgainContinueLastTask, false));
  EXPECT_TRUE(settings_.SetShowAgainResult(kShowAgainContinueLastTask, 2));
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    EXPECT_FALSE(options.cbRestart->isChecked());
    // The clear button resets the flags at once, so the following Cancel cannot undo it.
    options.btnClearShowAgainFlag->click();
    options.btnCancel->click();
    EXPECT_EQ(options.result(), QDialog::Rejected);
  }
  EXPECT_TRUE(settings_.GetShowAgain(kShowAgainContinueLastTask));
  TfrmDownloadSettings download(nullptr, engine_);
  // With the flag cleared, the download dialog shows restart checked again.
  EXPECT_TRUE(download.cbRestart->isChecked());
}

TEST_F(SettingsDialogsTest, CancelWritesNothing) {
  TfrmDownloadSettings download(nullptr, engine_);
  download.edtMaxTasks->setValue(7);
  download.cbShowAddTask->setChecked(false);
  // Clicking spSkinButton1 must leave MaxTasks unwritten, so the -1 default comes back, and the
  // show-list flag keeps its default of true.
  download.spSkinButton1->click();
  EXPECT_EQ(settings_.ReadSettingInt("MaxTasks", -1), -1);
  EXPECT_TRUE(Read(settings_, key::DownloadListShowListWhenAddTask));
}

// The songs' page shows today's files by default (ID3v2.4, ReplayGain on) and keeps a choice.
TEST_F(SettingsDialogsTest, TheSongsPageChoosesTheTagVersionAndReplayGain) {
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    EXPECT_EQ(options.cbID3Version->currentText(), QStringLiteral("2.4"));
    EXPECT_TRUE(options.cbReplayGain->isChecked());
    options.cbID3Version->setCurrentIndex(options.cbID3Version->findText(QStringLiteral("2.3")));
    options.cbReplayGain->setChecked(false);
    options.btnOk->click();
  }
  // Choosing "2.3" is stored as the minor version, 3.
  EXPECT_EQ(Read(settings_, key::ID3Version), 3);
  EXPECT_FALSE(Read(settings_, key::ReplayGain));
  TfrmOptionForm again(nullptr, engine_, picker_, {});
  EXPECT_EQ(again.cbID3Version->currentText(), QStringLiteral("2.3"));
  EXPECT_FALSE(again.cbReplayGain->isChecked());
}

// Each change of cbAllUsers asks through a message box. The restart callback receives the chosen
// scope only when the answer is OK.
TEST_F(SettingsDialogsTest, ChoosingTheSettingsScopeAsksAndRestarts) {
  std::vector<bool> restarts;
  TfrmOptionForm options(nullptr, engine_, picker_,
                         [&](bool allUsers) { restarts.push_back(allUsers); });
  // The first answer is Cancel: one box is shown, and no restart is recorded.
  boxes_.answer = {kResultCancel, false};
  options.cbAllUsers->setCurrentIndex(1);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].text.find("your own folder"), std::string::npos);
  boxes_.answer = {kResultOk, false};
  // The second change is answered with OK. The dialog closes rejected, and one restart with true
  // follows.
  options.cbAllUsers->setCurrentIndex(0);
  EXPECT_EQ(options.result(), QDialog::Rejected);
  // Pending events run before the check, because the restart is expected only once the dialog has
  // closed.
  QApplication::processEvents();
  EXPECT_EQ(restarts, std::vector<bool>{true});
  EXPECT_EQ(settings_.ReadSettingInt("MaxTasks", -1), -1) << "closed without saving";
}

// The Source page shows where the songs come from: the stand-in site this start names (by
// --site or TUNEVALE_SITE), else yt-dlp.
TEST_F(SettingsDialogsTest, TheSourcePageNamesTheSourceInUse) {
  // TUNEVALE_SITE is unset so that only the recorded start arguments decide the source.
  test::ScopedEnv noSite("TUNEVALE_SITE", std::nullopt);
  KeepStartArguments({});
  EXPECT_EQ(TfrmOptionForm(nullptr, engine_, picker_, {}).tsSource->edtSource->text(), "yt-dlp");
  // --site is found even when it follows another switch. The field then shows the named site and
  // cannot be edited.
  KeepStartArguments({"-autorun", "--site", "http://127.0.0.1:9/site"});
  TfrmOptionForm named(nullptr, engine_, picker_, {});
  EXPECT_EQ(named.tsSource->edtSource->text(), "http://127.0.0.1:9/site");
  EXPECT_TRUE(named.tsSource->edtSource->isReadOnly());
  KeepStartArguments({});
  // With no --site among the arguments, the environment variable names the source.
  test::ScopedEnv site("TUNEVALE_SITE", "http://127.0.0.1:9/env");
  EXPECT_EQ(TfrmOptionForm(nullptr, engine_, picker_, {}).tsSource->edtSource->text(),
            "http://127.0.0.1:9/env");
}

// The service's settings show their defaults, and OK stores what was typed, without blanks
// around it, in Setting.dat; Cancel stores nothing.
TEST_F(SettingsDialogsTest, TheSourcePageStoresTheServiceSettingsOnOk) {
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    SourcePage& page = *options.tsSource;
    EXPECT_EQ(page.edtYtDlpSearch->text(), "ytsearch");
    EXPECT_EQ(page.edtYtDlpProgram->text(), "yt-dlp");
    EXPECT_EQ(page.edtYtDlpExtractors->text(), "youtube,youtube:search");
    page.edtYtDlpSearch->setText("scsearch");
    options.btnCancel->click();
  }
  // Cancel stores nothing, so ReadSetting falls back to the given default "none".
  EXPECT_EQ(settings_.ReadSetting("YtDlpSearch", "none"), "none");
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    SourcePage& page = *options.tsSource;
    // Blanks around each typed value are trimmed before storing: " scsearch " becomes "scsearch".
    page.edtYtDlpSearch->setText(" scsearch ");
    page.edtYtDlpProgram->setText("/opt/yt-dlp/yt-dlp ");
    page.edtYtDlpExtractors->setText("soundcloud,soundcloud:search");
    options.btnOk->click();
    EXPECT_EQ(options.result(), QDialog::Accepted);
  }
  // Setting.dat holds one key=value line per setting, ended by CR LF.
  const std::string stored = test::ReadFile(settings_.SettingsDir() + "Setting.dat");
  for (const char* line : {"YtDlpSearch=scsearch\r\n", "YtDlpProgram=/opt/yt-dlp/yt-dlp\r\n",
                           "YtDlpExtractors=soundcloud,soundcloud:search\r\n"}) {
    EXPECT_NE(stored.find(line), std::string::npos) << line << stored;
  }
  TfrmOptionForm again(nullptr, engine_, picker_, {});
  EXPECT_EQ(again.tsSource->edtYtDlpSearch->text(), "scsearch");
  EXPECT_EQ(again.tsSource->edtYtDlpProgram->text(), "/opt/yt-dlp/yt-dlp");
  EXPECT_EQ(again.tsSource->edtYtDlpExtractors->text(), "soundcloud,soundcloud:search");
}

// What the service would refuse is not stored: OK tells why, shows the field and stays open.
TEST_F(SettingsDialogsTest, OkRefusesASourceTheServiceCannotTake) {
  // field is the object name that must hold focus afterwards; told is a piece of the expected
  // error text.
  struct Case {
    const char* search;
    const char* program;
    const char* extractors;
    const char* field;
    const char* told;
  };
  // The search prefix is refused if it contains a space, a colon, leading dashes, or nothing at
  // all. A program of only blanks counts as empty.
  const Case cases[] = {
      {"yt search", "yt-dlp", "youtube", "edtYtDlpSearch", "only letters and digits"},
      {"ytsearch:", "yt-dlp", "youtube", "edtYtDlpSearch", "only letters and digits"},
      {"--exec", "yt-dlp", "youtube", "edtYtDlpSearch", "only letters and digits"},
      {"", "yt-dlp", "youtube", "edtYtDlpSearch", "only letters and digits"},
      {"ytsearch", "  ", "youtube", "edtYtDlpProgram", "Name the yt-dlp program"},
      {"ytsearch", "yt-dlp", "", "edtYtDlpExtractors", "Name the extractors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    // Recorded boxes are cleared so that each case counts exactly its own one.
    boxes_.boxes.clear();
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    // A valid change on another page proves that a refused OK stores nothing at all: MaxTasks
    // still reads -1.
    options.edtMaxTasks->setValue(7);
    options.tsSource->edtYtDlpSearch->setText(c.search);
    options.tsSource->edtYtDlpProgram->setText(c.program);
    options.tsSource->edtYtDlpExtractors->setText(c.extractors);
    options.btnOk->click();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].text.find(c.told), std::string::npos) << boxes_.boxes[0].text;
    EXPECT_EQ(boxes_.boxes[0].kind, MessageKind::kError);
    EXPECT_NE(options.result(), QDialog::Accepted);
    // The refusal switches to the Source page and focuses the field it names.
    EXPECT_EQ(options.pcSetting->currentWidget(), options.tsSource);
    ASSERT_TRUE(options.focusWidget());
    EXPECT_EQ(options.focusWidget()->objectName(), c.field);
    EXPECT_EQ(settings_.ReadSettingInt("MaxTasks", -1), -1) << "nothing stored";
    EXPECT_EQ(settings_.ReadSetting("YtDlpSearch", "none"), "none");
  }
}

// A yt-dlp of the test's own that prints the version given.
std::string VersionScript(const test::TempDir& dir, const std::string& name,
                          const std::string& version) {
  const std::string path = dir.Path(name);
  // The version is echoed inside single quotes, so spaces in it, as in "Usage: something else",
  // print as one line.
  test::WriteFile(path, "#!/bin/sh\necho '" + version + "'\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// The version found is asked off the UI thread and shown in the window's language: Debian's
// yt-dlp by name, one of the test's own chosen with the browse button, one too old, none.
TEST_F(SettingsDialogsTest, TheSourcePageShowsTheVersionFound) {
  // The lookup runs off the UI thread. qWaitFor keeps processing events for up to 15 s until the
  // label leaves its "looking" text.
  const auto shown = [this](TfrmOptionForm& options) {
    QLabel* label = options.tsSource->lbYtDlpVersionFound;
    const QString looking = ToQString(engine_.GetLangText(langkey::MSG_YTDLP_LOOKING));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() != looking; }, 15000));
    return label->text().toStdString();
  };
  TfrmOptionForm options(nullptr, engine_, picker_, {});
  // The default program is found by name on the path, and a version starting with "20" is
  // accepted. The message calls shown a second time.
  EXPECT_TRUE(std::string(shown(options)).starts_with("20")) << shown(options);

  picker_.answer = VersionScript(dir_, "new-yt-dlp", "2024.08.06");
  // Browsing opens the picker once, with the title pair checked below. It puts the answer in the
  // program field and looks the version up again.
  options.tsSource->btnYtDlpBrowse->click();
  ASSERT_EQ(picker_.opened.size(), 1u);
  EXPECT_EQ(picker_.opened[0], std::pair(std::string("yt-dlp"), std::string("yt-dlp program")));
  EXPECT_EQ(options.tsSource->edtYtDlpProgram->text().toStdString(), picker_.answer);
  EXPECT_EQ(shown(options), "2024.08.06");

  struct Case {
    const char* language;
    std::string program;
    const char* version;
  };
  // Versions below 2023.03.04 are marked too old, in the window's language. Output that is not a
  // version is echoed in parentheses, and a missing path reads "not found".
  const Case cases[] = {
      {"English", VersionScript(dir_, "old-yt-dlp", "2021.12.01"),
       "2021.12.01, too old: 2023.03.04 or later is needed"},
      {"German", VersionScript(dir_, "old-yt-dlp", "2021.12.01"),
       "2021.12.01, zu alt: nötig ist 2023.03.04 oder neuer"},
      {"English", VersionScript(dir_, "babbling-yt-dlp", "Usage: something else"),
       "no yt-dlp version (Usage: something else)"},
      {"English", dir_.Path("no-yt-dlp"), "not found"},
      {"German", dir_.Path("no-yt-dlp"), "nicht gefunden"},
  };
  for (const Case& c : cases) {
    engine_.SetLanguage(c.language);
    // The program is written to the settings before the dialog is built, so the new dialog looks
    // up that program.
    ASSERT_TRUE(Write(settings_, key::YtDlpProgram, c.program));
    TfrmOptionForm shownIn(nullptr, engine_, picker_, {});
    EXPECT_EQ(shown(shownIn), c.version) << c.program;
  }
}

// The About box over program files of its own: the version and the language files it credits.
class AboutFormTest : public testing::Test {
 protected:
  // Static, because it runs from settings_'s initializer. By then dir_, declared earlier, already
  // exists. It writes App.Ver 1.5, copies the English and German language files, and adds one file
  // with a lowercase language name and one with no Language key.
  static SettingsFolders WriteProgramFiles(const test::TempDir& dir) {
    test::WriteFile(dir.Path("program/const.dat"), "[const]\nApp.Ver=1.5\n");
    for (const char* name : {"English", "German"}) {
      test::WriteFile(dir.Path(std::string("program/langs/") + name + ".lan"),
                      test::ReadFile(std::string(TUNEVALE_DATA_DIR) + "/langs/" + name + ".lan"));
    }
    test::WriteFile(dir.Path("program/langs/Lower.lan"),
                    "[Info]\nLanguage=english\nTranslator=Someone\n");
    test::WriteFile(dir.Path("program/langs/Nameless.lan"), "[Info]\nTranslator=Someone\n");
    return {dir.Path("program"), dir.Path("user"), dir.Path("common")};
  }

  test::TempDir dir_;
  TSettings settings_{WriteProgramFiles(dir_)};
  test::RecordingMessageBoxView boxes_;
  EventLoop loop_;
  TfrmEngineWnd engine_{settings_, boxes_, loop_};
};

TEST_F(AboutFormTest, VersionAndTranslatorCredit) {
  struct Case {
    const char* language;
    const char* version;
    QString credit;
  };
  // English credits nobody. Lower credits its translator under its lowercase language name, and
  // Nameless, which has no Language key, credits nobody.
  const std::vector<Case> cases = {
      {"English", "Version 1.5", ""},
      {"German", "Version 1.5", "Deutsch is tranlated by \nDas Tunevale-Team"},
      {"Lower", "Version 1.5", "english is tranlated by \nSomeone"},
      {"Nameless", "Version 1.5", ""},
  };
  for (const Case& c : cases) {
    engine_.SetLanguage(c.language);
    TfrmAboutForm about(nullptr, engine_);
    EXPECT_EQ(about.lbVersion->text(), c.version) << c.language;
    EXPECT_EQ(about.lbTranslater->text(), c.credit) << c.language;
    // The German notice must not be empty.
    EXPECT_FALSE(about.lbNotice->text().isEmpty() && c.language == std::string("German"));
    // The box keeps a fixed size whatever the language. The credit label sits below its height,
    // outside the visible area.
    EXPECT_EQ(about.size(), QSize(409, 175));
    EXPECT_GT(about.lbTranslater->y(), about.height()) << "laid out below the client area";
  }
  // The loop ends on Nameless, so the current language's credit is empty.
  EXPECT_EQ(TranslatorCredit(engine_.Language().Current()), "");
}

TEST_F(AboutFormTest, OpensCentredOnItsOwner) {
  QWidget mainWindow;
  mainWindow.setGeometry(60, 40, 640, 480);  // within the offscreen screen of 800 x 600
  mainWindow.show();
  TfrmAboutForm about(&mainWindow, engine_);
  about.show();
  QApplication::processEvents();
  // A small distance is allowed for window frame decorations.
  const QPoint offset = about.frameGeometry().center() - mainWindow.frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 20) << offset.x() << "," << offset.y();
}

TEST_F(AboutFormTest, GermanTextsAndCaption) {
  engine_.SetLanguage("German");
  TfrmAboutForm about(nullptr, engine_);
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Über Tunevale"));
  EXPECT_TRUE(about.lbNotice->text().startsWith("Tunevale speichert"));
  // The accessible name of the OK button stays "OK" in German.
  QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(about.btnOK);
  EXPECT_EQ(ok->text(QAccessible::Name), "OK");
}

}  // namespace
}  // namespace tunevale
