#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include "config/key_access.h"
#include "gui/desktop/desktop_settings.h"
#include "gui/forms/about_form.h"
#include "gui/forms/download_settings_form.h"
#include "gui/forms/option_form.h"
#include "gui/modal_dialogs.h"
#include "platform/autostart.h"
#include "support/recording_folder_picker_view.h"
#include "support/recording_message_box_view.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"
#include "util/files.h"

namespace tunevale {
namespace {

class SettingsDialogsTest : public testing::Test {
 protected:
  SettingsDialogsTest() {
    engine_.SetMainWindow([] { return std::string("Tunevale"); });
  }

  test::TempDir dir_;
  test::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.Path("config")};
  TSettings settings_{{TUNEVALE_DATA_DIR, dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView boxes_;
  EventLoop loop_;
  TfrmEngineWnd engine_{settings_, boxes_, loop_};
  test::RecordingFolderPickerView picker_;
};

// Parts added to a page neither cover another visible part of it nor leave it.
void ExpectOnThePageAlone(const QWidget& page, std::initializer_list<const QWidget*> parts) {
  for (const QWidget* added : parts) {
    EXPECT_TRUE(page.rect().contains(added->geometry())) << added->objectName().toStdString();
    for (const QWidget* other :
         page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (other == added || other->isHidden()) continue;
      EXPECT_FALSE(added->geometry().intersects(other->geometry()))
          << added->objectName().toStdString() << " " << other->objectName().toStdString();
    }
  }
}

TEST_F(SettingsDialogsTest, JobLimitDefaultsAndRangesDifferBetweenTheDialogs) {
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    TfrmDownloadSettings download(nullptr, engine_);
    EXPECT_EQ(options.edtMaxTasks->value(), 5);
    EXPECT_EQ(download.edtMaxTasks->value(), 1);
    download.btnHide->click();
    EXPECT_EQ(Read(settings_, key::MaxTasks), 1);
  }
  EXPECT_TRUE(Write(settings_, key::MaxTasks, 15));
  TfrmOptionForm options(nullptr, engine_, picker_, {});
  TfrmDownloadSettings download(nullptr, engine_);
  EXPECT_EQ(options.edtMaxTasks->value(), 10);
  EXPECT_EQ(download.edtMaxTasks->value(), 15);
  options.btnOk->click();
  EXPECT_EQ(Read(settings_, key::MaxTasks), 10);
  EXPECT_EQ(engine_.md().GetMaxTasks(), 10);
}

TEST_F(SettingsDialogsTest, OkOnAFreshInstallationWritesEveryOption) {
  TfrmOptionForm options(nullptr, engine_, picker_, {});
  EXPECT_TRUE(options.cbAutoUpdate->isHidden()) << "Update.Enable is not set";
  EXPECT_TRUE(options.cbRestart->isChecked());
  EXPECT_TRUE(options.cbShowAddTask->isChecked());
  EXPECT_FALSE(options.cbAutoRun->isChecked());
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
  EXPECT_TRUE(settings_.ReadSettingBool("AutoCheckUpdate", false)) << "written, not defaulted";
  EXPECT_EQ(Read(settings_, key::TemporaryDir), settings_.SettingsDir() + "Downloading/");
  EXPECT_TRUE(Read(settings_, key::AutoRun));
  EXPECT_TRUE(FileExists(AutostartEntryPath("Tunevale")));
  EXPECT_EQ(settings_.GetShowAgainResult(kShowAgainContinueLastTask), 2);

  TfrmOptionForm again(nullptr, engine_, picker_, {});
  EXPECT_FALSE(again.cbRestart->isChecked());
  again.cbAutoRun->setChecked(false);
  again.btnOk->click();
  EXPECT_FALSE(FileExists(AutostartEntryPath("Tunevale")));
}

TEST_F(SettingsDialogsTest, TheDesktopSwitchesAreOnByDefaultAndStoredOnOk) {
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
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
  EXPECT_TRUE(settings_.ReadSettingBool("PreventSleep", false)) << "written, not defaulted";
  TfrmOptionForm again(nullptr, engine_, picker_, {});
  EXPECT_FALSE(again.findChild<QCheckBox*>("cbNotify")->isChecked());
  again.findChild<QCheckBox*>("cbPreventSleep")->setChecked(false);
  again.btnCancel->click();
  EXPECT_TRUE(Read(settings_, key::PreventSleep));
}

// The limit reads "No limit" at 0, in the language of the window; a stored value below 0 is
// none; OK stores what is shown, and the download settings dialog leaves it alone.
TEST_F(SettingsDialogsTest, TheSpeedLimitIsShownStoredAndKeptByTheOtherDialog) {
  EXPECT_TRUE(Write(settings_, key::SpeedLimit, -20));
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    EXPECT_EQ(options.edtSpeedLimit->value(), 0);
    EXPECT_EQ(options.edtSpeedLimit->text(), "No limit");
    ExpectOnThePageAlone(*options.tsGeneral,
                         {options.edtSpeedLimit, options.findChild<QLabel*>("lbSpeedLimit")});
    options.edtSpeedLimit->setValue(500);
    EXPECT_EQ(options.edtSpeedLimit->text(), "500 KB/s");
    options.btnOk->click();
  }
  EXPECT_EQ(Read(settings_, key::SpeedLimit), 500);
  TfrmDownloadSettings(nullptr, engine_).btnHide->click();
  EXPECT_EQ(Read(settings_, key::SpeedLimit), 500);
  engine_.SetLanguage("German");
  TfrmOptionForm german(nullptr, engine_, picker_, {});
  EXPECT_EQ(german.edtSpeedLimit->value(), 500);
  german.edtSpeedLimit->setValue(0);
  EXPECT_EQ(german.edtSpeedLimit->text(), "Unbegrenzt");
  ExpectOnThePageAlone(*german.tsGeneral,
                       {german.edtSpeedLimit, german.findChild<QLabel*>("lbSpeedLimit")});
}

TEST_F(SettingsDialogsTest, ClearShowAgainActsAtOnceEvenWhenCancelled) {
  EXPECT_TRUE(settings_.SetShowAgain(kShowAgainContinueLastTask, false));
  EXPECT_TRUE(settings_.SetShowAgainResult(kShowAgainContinueLastTask, 2));
  {
    TfrmOptionForm options(nullptr, engine_, picker_, {});
    EXPECT_FALSE(options.cbRestart->isChecked());
    options.btnClearShowAgainFlag->click();
    options.btnCancel->click();
    EXPECT_EQ(options.result(), QDialog::Rejected);
  }
  EXPECT_TRUE(settings_.GetShowAgain(kShowAgainContinueLastTask));
  TfrmDownloadSettings download(nullptr, engine_);
  EXPECT_TRUE(download.cbRestart->isChecked());
}

TEST_F(SettingsDialogsTest, CancelWritesNothing) {
  TfrmDownloadSettings download(nullptr, engine_);
  download.edtMaxTasks->setValue(7);
  download.cbShowAddTask->setChecked(false);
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
  EXPECT_EQ(Read(settings_, key::ID3Version), 3);
  EXPECT_FALSE(Read(settings_, key::ReplayGain));
  TfrmOptionForm again(nullptr, engine_, picker_, {});
  EXPECT_EQ(again.cbID3Version->currentText(), QStringLiteral("2.3"));
  EXPECT_FALSE(again.cbReplayGain->isChecked());
}

TEST_F(SettingsDialogsTest, ChoosingTheSettingsScopeAsksAndRestarts) {
  std::vector<bool> restarts;
  TfrmOptionForm options(nullptr, engine_, picker_,
                         [&](bool allUsers) { restarts.push_back(allUsers); });
  boxes_.answer = {kResultCancel, false};
  options.cbAllUsers->setCurrentIndex(1);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].text.find("your own folder"), std::string::npos);
  boxes_.answer = {kResultOk, false};
  options.cbAllUsers->setCurrentIndex(0);
  EXPECT_EQ(options.result(), QDialog::Rejected);
  QApplication::processEvents();
  EXPECT_EQ(restarts, std::vector<bool>{true});
  EXPECT_EQ(settings_.ReadSettingInt("MaxTasks", -1), -1) << "closed without saving";
}

// The About box over program files of its own: the version and the language files it credits.
class AboutFormTest : public testing::Test {
 protected:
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
    EXPECT_FALSE(about.lbNotice->text().isEmpty() && c.language == std::string("German"));
    EXPECT_EQ(about.size(), QSize(409, 175));
    EXPECT_GT(about.lbTranslater->y(), about.height()) << "laid out below the client area";
  }
  EXPECT_EQ(TranslatorCredit(engine_.Language().Current()), "");
}

TEST_F(AboutFormTest, OpensCentredOnItsOwner) {
  QWidget mainWindow;
  mainWindow.setGeometry(60, 40, 640, 480);  // within the offscreen screen of 800 x 600
  mainWindow.show();
  TfrmAboutForm about(&mainWindow, engine_);
  about.show();
  QApplication::processEvents();
  const QPoint offset = about.frameGeometry().center() - mainWindow.frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 20) << offset.x() << "," << offset.y();
}

TEST_F(AboutFormTest, GermanTextsAndCaption) {
  engine_.SetLanguage("German");
  TfrmAboutForm about(nullptr, engine_);
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Über Tunevale"));
  EXPECT_TRUE(about.lbNotice->text().startsWith("Tunevale speichert"));
  QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(about.btnOK);
  EXPECT_EQ(ok->text(QAccessible::Name), "OK");
}

}  // namespace
}  // namespace tunevale
