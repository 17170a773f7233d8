/*
 * These tests check two things: how a site's const.dat is merged into settings, and how the site
 * address is chosen. The site's service addresses replace the program's own, while keys the site
 * lacks, such as App.Ver, keep the program's values. A page that is not a constants file, or an
 * unreachable address, fails the load with an error and leaves the program's constants in place.
 * The site address comes from a --site option, which is removed from the arguments. Without that
 * option, it comes from TUNEVALE_SITE.
 */
#include "app/site_constants.h"

#include <gtest/gtest.h>

#include "config/key_access.h"
#include "support/scoped_env.h"
#include "support/site_process.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

TEST(SiteConstants, TheSitesServicesWinOverTheProgramsOwn) {
  test::SiteProcess site;
  test::TempDir dir;
  test::WriteFile(dir.Path("program/const.dat"),
                  "[const]\nURL.SearchURL=http://elsewhere/\nApp.Ver=1.2.3.4\n");
  TSettings settings({dir.Path("program"), dir.Path("user"), dir.Path("common")});
  ASSERT_TRUE(LoadSiteConstants(settings, site.Base() + "/"));
  EXPECT_EQ(Read(settings, key::URLSearchURL), site.Base() + "/search?SC_KEY=%SC_KEY%&PAGE=%PAGE%");
  EXPECT_EQ(Read(settings, key::URLUpdateURL), site.Base() + "/update/?");
  EXPECT_EQ(Read(settings, key::AppVer), "1.2.3.4");

  // A page that is no constants file, or no site at all: the program's own constants stay.
  TSettings other({dir.Path("program"), dir.Path("user"), dir.Path("common")});
  // Fresh settings are used here, so the loads that fail below must leave the program's own value
  // in place.
  EXPECT_FALSE(LoadSiteConstants(other, site.Base() + "/hot#"));
  const Status unreachable = LoadSiteConstants(other, "http://127.0.0.1:1");
  EXPECT_FALSE(unreachable);
  EXPECT_FALSE(unreachable.error.empty());
  EXPECT_EQ(Read(other, key::URLSearchURL), "http://elsewhere/");
}

TEST(SiteConstants, OptionOrEnvironmentNamesTheSite) {
  // TUNEVALE_SITE is unset first, so only the option itself decides the first two cases.
  test::ScopedEnv unset("TUNEVALE_SITE", std::nullopt);
  std::vector<std::string> args{"queue", "--site", "http://h:1", "--json"};
  EXPECT_EQ(TakeSiteOption(args), "http://h:1");
  EXPECT_EQ(args, (std::vector<std::string>{"queue", "--json"}));
  // A trailing --site with no value gives an empty address.
  std::vector<std::string> none{"queue", "--site"};
  EXPECT_EQ(TakeSiteOption(none), "");
  // With no --site option, the environment variable names the site.
  test::ScopedEnv env("TUNEVALE_SITE", "http://from-env:2");
  std::vector<std::string> plain{"queue"};
  EXPECT_EQ(TakeSiteOption(plain), "http://from-env:2");
}

}  // namespace
}  // namespace tunevale
