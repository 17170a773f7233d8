#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

namespace tunevale {

enum class TemplateMarkerKind { kVariable, kBlockBegin, kBlockEnd };

// A marker of a page template: "{NAME}", "<!-- begin block NAME -->" or
// "<!-- end block NAME -->".
struct TemplateMarker {
  TemplateMarkerKind kind = TemplateMarkerKind::kVariable;
  std::string name;  // as written
  size_t begin = 0;  // offset of the marker in the text
  size_t end = 0;    // offset just past it
  int line = 1;      // counted from 1
};

// Blocks nest at most this many levels deep.
inline constexpr int kMaxBlockDepth = 9;

// Every marker of the text, left to right. Letters of the markers match either case; a
// variable name is an ASCII letter followed by letters, digits and underscores, a block name
// one or more of those; the blanks inside block markers are single spaces. Anything else,
// "{ a }" or "<!--  begin block x -->" for example, is plain text.
std::vector<TemplateMarker> FindTemplateMarkers(std::string_view text);

// Refuses, naming the line, an end marker with no block open, a block nested deeper than
// kMaxBlockDepth and a block left open at the end of the text.
Status CheckBlockNesting(const std::vector<TemplateMarker>& markers);

}  // namespace tunevale
