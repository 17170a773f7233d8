#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/name_value_list.h"

namespace tunevale {

// Joins a query to a URL with "?" or "&"; the query is appended unchanged.
std::string AppendUrlQuery(std::string_view url, std::string_view query);

// An http or https address (scheme without regard to case): the only kind the program opens or
// shows when it comes from another machine.
bool IsWebAddress(std::string_view address);

enum class HexDigits { kUpper, kLower };

// Form-URL encoding: ASCII letters, digits and ! $ ' ( ) * - . @ _ as they are, a blank as
// "+", every other byte as "%" and two hexadecimal digits. Search requests and result links
// write the digits in upper case, download requests in lower case.
std::string FormUrlEncode(std::string_view text, HexDigits digits);

// A value for a URL's query: RFC 3986's unreserved characters (ASCII letters, digits and
// - . _ ~) as they are, every other byte, a blank too, as "%" and two upper-case digits.
std::string EncodeUrlComponent(std::string_view text);

// An address as it came from a service, made valid: bytes that a URL cannot hold (control
// characters, blanks, bytes of 0x80 and above, and " < > \ ^ ` { | }) become "%" and two
// upper-case digits; everything else, escapes and separators too, stays.
std::string EscapeUrlBytes(std::string_view url);

// The address as a message shows it: up to its query or fragment, enough to say which request
// failed without the long parameters of a service address, and with a service's access token
// (a path segment of 32 hexadecimal digits, as the program's own service hands out) left out,
// since whoever holds it can make the service fetch.
std::string ShownUrl(std::string_view url);

// Form-URL decoding: "+" is a blank, "%XX" a byte, "%%" a "%"; nothing for a broken "%".
std::optional<std::string> FormUrlDecode(std::string_view value);

// Reads the parameters after the first "?" (and then after the first ":" of what is left).
// Without decoding the raw items are appended in order; with decoding each value is decoded
// and set by name, so a later item replaces an earlier one and an empty value removes it.
void ParseUrlParams(std::string_view url, NameValueList& params, bool decode);

}  // namespace tunevale
