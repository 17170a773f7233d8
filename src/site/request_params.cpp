/*
 * Reads query parameters from the raw request target as strings or bounded numbers, and writes
 * plain-text refusals; NumberParam reads through Param, so both decode the same way.
 */
#include "request_params.h"

#include <cstdlib>

#include "encoding.h"

namespace tunevale::site {

// Walks the query's "&"-separated items in order and returns the first whose key equals name
// exactly, form-decoded; a matching key with no "=" gives an empty string. For "?a=1&b=x+y", name
// "b" yields FormDecode("x+y").
std::string Param(const httplib::Request& request, std::string_view name) {
  const std::string_view target = request.target;
  const size_t question = target.find('?');
  if (question == std::string_view::npos) return std::string();
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const size_t eq = item.find('=');
    if (item.substr(0, eq) == name) {
      return eq == std::string_view::npos ? std::string() : FormDecode(item.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::string();
}

// Any text left after the digits ("12abc"), an absent parameter or a value outside low..high all
// give the fallback.
int NumberParam(const httplib::Request& request, const char* name, int fallback, int low,
                int high) {
  const std::string text = Param(request, name);
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  return text.empty() || *end || number < low || number > high ? fallback
                                                               : static_cast<int>(number);
}

void Refuse(httplib::Response& response, int status, const std::string& reason) {
  response.status = status;
  response.set_content(reason + "\n", kText);
}

}  // namespace tunevale::site
