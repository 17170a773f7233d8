#pragma once

#include <string>

namespace tunevale {

// What the update service is told about the system, in the forms it has always received.

// "major_minor_rest" of the kernel release: "6.1.0-18-amd64" gives "6_1_0-18-amd64".
std::string OperatingSystemVersion();

// The Windows language identifier of a POSIX locale name ("de_DE.UTF-8" gives 1031); 1033
// (English, United States) for "C", "POSIX" and anything unknown.
int LanguageIdentifier(const std::string& locale);
// Of the user's locale: LC_ALL, else LC_MESSAGES, else LANG.
int UserLanguageIdentifier();

// The distribution channel recorded for this machine: the first line of the file CHL in the
// machine-wide data folder below regPath; "unknow" when there is none.
std::string DistributionChannel(const std::string& regPath);

}  // namespace tunevale
