#pragma once

namespace tunevale {

// The reverse-DNS name of the desktop file, the icon and the software centre's metadata; the
// build gives it.
inline constexpr char kAppId[] = TUNEVALE_APP_ID;

}  // namespace tunevale
