#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace tunevale::site {

// A query parameter as a form sends it, or empty. cpp-httplib keeps "+" as it is, which would
// make "a+b" and "a%2Bb" the same, so the raw query is read.
std::string Param(const httplib::Request& request, std::string_view name);
// A whole number from low to high, else the fallback.
int NumberParam(const httplib::Request& request, const char* name, int fallback, int low, int high);

inline constexpr const char* kText = "text/plain; charset=utf-8";
inline constexpr const char* kHtml = "text/html; charset=utf-8";
inline constexpr const char* kJson = "application/json";

// A refusal: the status with the reason as a line of text.
void Refuse(httplib::Response& response, int status, const std::string& reason);

}  // namespace tunevale::site
