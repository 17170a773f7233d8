/*
 * Tests the typed key catalogue: Read, Write, ReadItem and WriteItem over TSettings. A key that is
 * not stored reads as its catalogue default, a value in the program folder's const.dat overrides
 * that default, and writes land in the user folder's Setting.dat. Make writes const.dat first and
 * then builds the settings from the program, user and common folders.
 */
#include "config/config_keys.h"

#include <gtest/gtest.h>

#include "config/key_access.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class ConfigKeysTest : public testing::Test {
 protected:
  TSettings Make(const std::string& constDat) {
    WriteFile(dir_.Path("program/const.dat"), constDat);
    return TSettings({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")});
  }
  TempDir dir_;
};

TEST_F(ConfigKeysTest, AbsentKeysReadAsTheirCatalogueDefaults) {
  TSettings settings = Make("[const]\nApp.ConfigPath=tv\n");
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  EXPECT_EQ(Read(settings, key::AppID), 0);
  EXPECT_EQ(Read(settings, key::MainFormWidthDefault), 888);
  EXPECT_EQ(Read(settings, key::MainFormMaxH), 1000);
  EXPECT_EQ(Read(settings, key::ConvertOptionsAudioBitrate), 64);
  EXPECT_TRUE(Read(settings, key::DownloadListShowListWhenAddTaskDefault));
  EXPECT_FALSE(Read(settings, key::UpdateNoAutoCheck));
  EXPECT_EQ(Read(settings, key::PatternSearchKey),
            "<span  class=\"search-query\">&ldquo;(.*)&rdquo;</span>");
  EXPECT_EQ(Read(settings, key::PatternTitle), "VidVert\\'\\);\\\">(.*)</a>");
  EXPECT_EQ(Read(settings, key::PatternList),
            "v120WrapperInner\"><a href=\"/watch\\?v=(.*)\"><img src=");
  EXPECT_NE(Read(settings, key::URLDownloadURL)
                .find("/client/download.php?SC_KEY=%SC_KEY%&ID=%YT_ID%&TITLE=%YT_TITLE%"
                      "&LONG=%YT_LONG%"),
            std::string::npos);

  EXPECT_EQ(Read(settings, key::Language), "English");
  EXPECT_EQ(Read(settings, key::Skin), "Default");
  EXPECT_EQ(Read(settings, key::MaxTasks), 5);
  EXPECT_TRUE(Read(settings, key::FirstTimeRun));
  EXPECT_TRUE(Read(settings, key::AutoRename));
  EXPECT_FALSE(Read(settings, key::DLVisible));
  EXPECT_EQ(Read(settings, key::LastUpdateDate), 0);
  // Keys without a catalogue default take the default given by the caller.
  EXPECT_EQ(Read(settings, key::TemporaryDir, "/computed/Downloading/"), "/computed/Downloading/");
  EXPECT_EQ(Read(settings, key::MainFormWidth, 0), 0);
}

TEST_F(ConfigKeysTest, ConstantsFilesOverrideDefaults) {
  // "x" is not an integer, so App.ID falls back to its default 0, while the two valid values
  // override theirs.
  TSettings settings = Make("[const]\nmainform.width=1024\nUpdate.Enable=1\nApp.ID=x\n");
  EXPECT_EQ(Read(settings, key::MainFormWidthDefault), 1024);
  EXPECT_TRUE(Read(settings, key::UpdateEnable));
  EXPECT_EQ(Read(settings, key::AppID), 0);
}

TEST_F(ConfigKeysTest, TypedWritesUseTheCatalogueNames) {
  TSettings settings = Make("[const]\nApp.ConfigPath=tv\n");
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  ASSERT_TRUE(Write(settings, key::MaxTasks, 2));
  ASSERT_TRUE(Write(settings, key::AutoRun, true));
  // A list key keeps its count under its own name, keywordCount, and its items as keyword0,
  // keyword1 and so on.
  ASSERT_TRUE(Write(settings, key::Keywords.count, 2));
  ASSERT_TRUE(WriteItem(settings, key::Keywords, 0, "first"));
  ASSERT_TRUE(WriteItem(settings, key::Keywords, 1, "second"));
  // App.ConfigPath=tv puts Setting.dat in the "tv" subfolder, and the file ends its section with
  // CRLF and an empty line.
  EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat")),
            "[setting]\r\nMaxTasks=2\r\nAutoRun=1\r\nkeywordCount=2\r\nkeyword0=first\r\n"
            "keyword1=second\r\n\r\n");
  EXPECT_EQ(ReadItem(settings, key::Keywords, 1), "second");
  // An index past the stored items reads as an empty string.
  EXPECT_EQ(ReadItem(settings, key::Keywords, 2), "");
  // The count reads back as the number written.
  EXPECT_EQ(Read(settings, key::Keywords.count), 2);
}

}  // namespace
}  // namespace tunevale
