#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"

namespace tunevale {

// The address of a named web link: the constant "URL." + name ("%exepath%" standing for the
// program folder), else URL.Redirect; an http address gets "&ACTION=" + name and the query
// parameters when withParams is set.
std::string GetWebUrl(const TSettings& settings, std::string_view name, bool withParams,
                      std::string_view queryParams);

// Opens http, https and file addresses in the user's browser; anything else is refused, since
// the addresses come from files and answers of other machines.
bool OpenUrl(std::string_view address);

// GetWebUrl with parameters, then "CPOS=" and the position as one more query parameter,
// opened with OpenUrl.
bool OpenWebLink(const TSettings& settings, std::string_view name, int position,
                 std::string_view queryParams);

}  // namespace tunevale
