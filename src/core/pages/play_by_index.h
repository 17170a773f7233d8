#pragma once

#include <optional>

#include "pages/url_info.h"
#include "util/name_value_list.h"

namespace tunevale {

// The Play command that previews entry `entry` of the rendered result record (its entry
// numbers: suggestions first, then result entries), starting from the last command run so
// that its other fields carry over. A result entry the page left out (it repeats a
// suggestion) is stepped over, forwards or backwards. Nothing when the entry lies outside
// 0 to VCOUNT - 1, or has no video id. PId of the record is the entry found: the new
// PlayIndex.
//
// A suggestion's title is used as the service sent it; a result entry's title has its HTML
// entities decoded (it never was URL-encoded, so it is not URL-decoded).
std::optional<TUrlInfo> PlayByIndexRecord(const NameValueList& record, int entry, bool backwards,
                                          const TUrlInfo& current);

}  // namespace tunevale
