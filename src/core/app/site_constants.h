#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "util/status.h"

namespace tunevale {

// Points the program's services at a stand-in site: reads SITE/const.dat and makes its
// constants win over oem.dat and const.dat.
Status LoadSiteConstants(TSettings& settings, const std::string& siteUrl);

// The site named by "--site URL" among the arguments (which are taken out), else by the
// environment variable TUNEVALE_SITE; empty when neither names one.
std::string TakeSiteOption(std::vector<std::string>& args);

}  // namespace tunevale
