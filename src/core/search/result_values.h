#pragma once

#include <string>
#include <string_view>

namespace tunevale {

// A play time as the result page shows it ("3:45", also wrapped in markup: "<b>3:45</b>") in
// whole seconds, as decimal text. Only minutes and seconds count, so "1:02:03" gives "62"; a
// part that is not a number counts as 0; an empty text gives an empty text.
std::string GetRuntimeLong(std::string_view runtime);

// A title (HTML as on the page) made ready for the "TITLE" parameter of a page command: tags
// removed, form-URL-encoded with upper-case digits, and every "%" encoded once more, since the
// command handler decodes that parameter twice.
std::string GetHtmlFixedStr(std::string_view title);

// A value that is never markup (a video id, a length, a page number) made safe for a page-command
// link in an attribute of either quote: every byte but ASCII letters, digits, "-", ".", "_" and "~"
// percent-encoded, which the command handler decodes. A hostile value cannot end the attribute
// or add a parameter.
std::string CommandLinkValue(std::string_view value);

// "&quot;", then "&#39;", then "&amp;" replaced, each as a whole pass in this order, so
// "&amp;quot;" gives "&quot;".
std::string DecodeHtmlEntities(std::string_view text);

}  // namespace tunevale
