/*
 * Tests how web links are built from settings: the query parameters sent to the services, named
 * addresses resolved from URL.* constants, and the opening of addresses in an external browser.
 * Each test writes a constants file into a temporary program folder and builds TSettings over the
 * program, user and common folders. The browser tests point BROWSER at a shell script that writes
 * its first argument to a file, and the test polls that file.
 */
#include "i18n/web_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "i18n/query_params.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::TempDir;
using test::WriteFile;

class WebLinksTest : public testing::Test {
 protected:
  // Every constants file begins with a [const] section and App.ConfigPath; the test's own lines
  // are appended after them.
  TSettings Make(const std::string& constants) {
    WriteFile(dir_.Path("program/const.dat"), "[const]\nApp.ConfigPath=tv\n" + constants);
    return TSettings({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")});
  }
  TempDir dir_;
};

TEST_F(WebLinksTest, QueryParametersInTheirOrderAndForms) {
  TSettings settings = Make("App.Ver=1.2.3.4 beta\nApp.SubVer=7\n");
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  const SystemIdentity system{"6_1_0-18-amd64", 1031, "\"C:\\setup\\tunevale_web.exe\""};
  EXPECT_EQ(BuildQueryParams(settings, system),
            "&LANG=English&DAY=0&VER=1234&SVER=7&WVER=6_1_0-18-amd64&WLANG=1031"
            "&CHL=74756E6576616C655F7765622E657865");
  ASSERT_TRUE(settings.WriteSetting("Language", "German"));
  const std::string params = BuildQueryParams(settings, {"6_1_", 1033, "unknow"});
  EXPECT_EQ(params, "&LANG=German&DAY=0&VER=1234&SVER=7&WVER=6_1_&WLANG=1033&CHL=756E6B6E6F77");

  // Names with blanks, letters beyond ASCII or URL separators stay one valid value each.
  ASSERT_TRUE(settings.WriteSetting("Language", "Portugu\xC3\xAAs (Brasil)&X=1"));
  // The blank, parentheses, ampersand and equals sign are percent-encoded, and the UTF-8 bytes C3
  // AA become %C3%AA. An empty third identity field gives an empty CHL.
  EXPECT_EQ(BuildQueryParams(settings, {"5_1_Service Pack 3", 1046, ""}),
            "&LANG=Portugu%C3%AAs%20%28Brasil%29%26X%3D1&DAY=0&VER=1234&SVER=7"
            "&WVER=5_1_Service%20Pack%203&WLANG=1046&CHL=");
}

TEST_F(WebLinksTest, NamedLinksResolveAsTheyAlwaysDid) {
  const TSettings settings = Make(
      "URL.help=%ExePath%res/help.html\nURL.home=http://h/home\nURL.blank=   \n"
      "URL.Redirect=http://h/r?x=1\n");
  const std::string folder = settings.ProgramDir();
  // A %ExePath% address becomes the program folder followed by the rest, and no query is added
  // even when one is asked for.
  EXPECT_EQ(GetWebUrl(settings, "help", true, "&LANG=E"), folder + "res/help.html");
  // With the query flag set, a web address gets ?&ACTION=<name> followed by the given query.
  // Without the flag, the address stays bare.
  EXPECT_EQ(GetWebUrl(settings, "home", true, "&LANG=E"), "http://h/home?&ACTION=home&LANG=E");
  EXPECT_EQ(GetWebUrl(settings, "home", false, "&LANG=E"), "http://h/home");
  // The query starts with "&" and is joined unchanged, as the services have always seen it.
  EXPECT_EQ(GetWebUrl(settings, "absent", true, "&LANG=E"), "http://h/r?x=1&&ACTION=absent&LANG=E");
  // A name whose value is only blanks also falls back to URL.Redirect.
  EXPECT_EQ(GetWebUrl(settings, "blank", false, ""), "http://h/r?x=1");
  // When URL.Redirect is not defined, an unknown name resolves to an empty string.
  EXPECT_EQ(GetWebUrl(Make(""), "absent", true, "&LANG=E"), "");
}

// A browser that records the address it was given.
class BrowserTest : public WebLinksTest {
 protected:
  // The script overwrites the opened file with its first argument and a newline, so the file shows
  // exactly what one launch received.
  BrowserTest() {
    WriteFile(dir_.Path("browser"),
              "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + dir_.Path("opened") + "'\n");
    ::chmod(dir_.Path("browser").c_str(), 0755);
  }
  std::string Opened() {
    // Polls up to 500 times at 10 ms intervals, about five seconds in all, because the script runs
    // as a separate process and writes the file later.
    for (int i = 0; i < 500 && test::ReadFile(dir_.Path("opened")).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return test::ReadFile(dir_.Path("opened"));
  }
  test::ScopedEnv browser_{"BROWSER", dir_.Path("browser")};
};

TEST_F(BrowserTest, OpenWebLinkAddsThePosition) {
  const TSettings settings = Make("URL.home=http://h/home\n");
  ASSERT_TRUE(OpenWebLink(settings, "home", 0, "&LANG=E"));
  // OpenWebLink appends CPOS with the given position after the usual ACTION and query parameters.
  EXPECT_EQ(Opened(), "http://h/home?&ACTION=home&LANG=E&CPOS=0\n");
}

TEST_F(BrowserTest, LocalHelpPageOpensAsAFileAddress) {
  const TSettings settings = Make("URL.help=%exepath%res/help.html\n");
  ASSERT_TRUE(OpenWebLink(settings, "help", 3, "&LANG=E"));
  EXPECT_EQ(Opened(), "file://" + settings.ProgramDir() + "res/help.html?CPOS=3\n");
}

TEST_F(BrowserTest, OnlyWebAndFileAddressesAreOpened) {
  for (const char* address :
       {"javascript:alert(1)", "ftp://h/x", "-new-window", "xmd:Play", "", "smb://host/share"}) {
    // Each of these is refused, including an empty address and an argument that looks like a
    // browser option.
    EXPECT_FALSE(OpenUrl(address)) << address;
  }
  // No refused address launched the script, so the file it would write is still empty.
  EXPECT_TRUE(test::ReadFile(dir_.Path("opened")).empty());
  // The scheme matches regardless of case, and the address is passed on exactly as given.
  EXPECT_TRUE(OpenUrl("HTTPS://h/x"));
  EXPECT_EQ(Opened(), "HTTPS://h/x\n");
}

}  // namespace
}  // namespace tunevale
