/*
 * Tests mapping locales to language identifiers, the operating system version string, the
 * distribution channel read from a machine-wide file, and writing and removing the autostart
 * desktop entry.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/regex.h"

namespace tunevale {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(SystemInfo, LanguageIdentifiersOfLocales) {
  struct Case {
    const char* locale;
    int id;
  };
  // Encoding and @ modifiers are ignored, a bare language gets the value of its main country, and
  // C, POSIX, empty and unknown locales all give the value of en_US.
  const Case cases[] = {
      {"en_US.UTF-8", 1033},
      {"en_GB.UTF-8", 2057},
      {"de_DE.UTF-8", 1031},
      {"de_AT", 3079},
      {"de", 1031},
      {"fr_FR@euro", 1036},
      {"ja_JP.UTF-8", 1041},
      {"pt_BR.UTF-8", 1046},
      {"C", 1033},
      {"POSIX", 1033},
      {"", 1033},
      {"xx_YY", 1033},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageIdentifier(c.locale), c.id) << c.locale;

  // LC_ALL would take precedence over LC_MESSAGES, so it is cleared and LC_MESSAGES decides.
  ScopedEnv all("LC_ALL", std::nullopt);
  ScopedEnv messages("LC_MESSAGES", "el_GR.UTF-8");
  EXPECT_EQ(UserLanguageIdentifier(), 1032);
}

TEST(SystemInfo, OperatingSystemVersionHasThreeParts) {
  // Three parts joined by underscores, the first two numeric and the last free.
  EXPECT_TRUE(Regex::Compile(R"(\A[0-9]+_[0-9]+_.*\z)")->Match(OperatingSystemVersion()))
      << OperatingSystemVersion();
}

TEST(SystemInfo, ChannelFromTheMachineWideFile) {
  TempDir dir;
  ScopedEnv common("TUNEVALE_COMMON_DATA_DIR", dir.Path());
  // Without the file the channel is the fixed text unknow.
  EXPECT_EQ(DistributionChannel("Tunevale"), "unknow");
  // Only the first line is used, with its surrounding spaces trimmed.
  test::WriteFile(dir.Path("Tunevale/CHL"), "  partner-7  \nignored\n");
  EXPECT_EQ(DistributionChannel("Tunevale"), "partner-7");
}

TEST(Autostart, EntryStartsTheProgramWithoutSwitchesAndGoesAway) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path("config"));
  const std::string path = AutostartEntryPath("Tunevale");
  EXPECT_EQ(path, dir.Path("config/autostart/Tunevale.desktop"));
  ASSERT_TRUE(SetAutoRun(true, "Tunevale", "/opt/My Apps/$tune\\vale\"x"));
  // The path is quoted, with dollar signs, backslashes and quotes escaped for Exec, and then every
  // backslash is doubled again for the desktop file's string values, so a single backslash becomes
  // four.
  EXPECT_EQ(test::ReadFile(path),
            "[Desktop Entry]\nType=Application\nName=Tunevale\n"
            "Exec=\"/opt/My Apps/\\\\$tune\\\\\\\\vale\\\\\"x\"\nX-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(SetAutoRun(false, "Tunevale", ""));
  EXPECT_TRUE(test::ReadFile(path).empty());
  // Removing an entry that is not there is not an error.
  EXPECT_TRUE(SetAutoRun(false, "Tunevale", "")) << "removing an absent entry is no error";
  // A name from a language file cannot lead the file elsewhere, nor hide it.
  EXPECT_EQ(AutostartEntryPath("../../evil"), dir.Path("config/autostart/evil.desktop"));
  // A name of only blanks is refused.
  EXPECT_FALSE(SetAutoRun(true, " \n", "/x"));
}

}  // namespace
}  // namespace tunevale
