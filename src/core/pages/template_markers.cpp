/*
 * Scans a template for variable and block markers with one regular expression, recording each
 * marker's offsets and line, then checks that block markers pair up. Lines are counted
 * incrementally: only the newlines between the previous match and the current one are counted, so
 * the scan stays linear in the text. Block nesting is checked by count and depth alone.
 */
#include "pages/template_markers.h"

#include <algorithm>

#include "util/regex.h"

namespace tunevale {

namespace {

// Compiled once, on first use, and shared by every scan.
const Regex& MarkerPattern() {
  // Group 1 a variable, group 2 a begun block, group 3 an ended block. "[a-z][a-z0-9_]*"
  // accepts the same names as "[a-z]+[a-z0-9_]*" without backtracking over long words.
  static const Regex pattern = *Regex::Compile(
      R"(\{([a-z][a-z0-9_]*)\}|<!-- begin block ([A-Za-z0-9_]+) -->|<!-- end block ([A-Za-z0-9_]+) -->)",
      {.caseless = true});
  return pattern;
}

std::string LinePrefix(const TemplateMarker& marker) {
  return "line " + std::to_string(marker.line) + ": ";
}

}  // namespace

std::vector<TemplateMarker> FindTemplateMarkers(std::string_view text) {
  std::vector<TemplateMarker> markers;
  size_t counted = 0;
  int line = 1;
  for (const RegexMatch& match : MarkerPattern().AllMatches(text)) {
    line +=
        static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                    text.begin() + static_cast<std::ptrdiff_t>(match.begin), '\n'));
    counted = match.begin;
    TemplateMarker marker;
    if (match.Matched(1)) {
      marker.kind = TemplateMarkerKind::kVariable;
      marker.name = match.Group(1);
    } else if (match.Matched(2)) {
      marker.kind = TemplateMarkerKind::kBlockBegin;
      marker.name = match.Group(2);
    } else {
      marker.kind = TemplateMarkerKind::kBlockEnd;
      marker.name = match.Group(3);
    }
    marker.begin = match.begin;
    marker.end = match.end;
    marker.line = line;
    markers.push_back(std::move(marker));
  }
  return markers;
}

Status CheckBlockNesting(const std::vector<TemplateMarker>& markers) {
  std::vector<const TemplateMarker*> open;
  for (const TemplateMarker& marker : markers) {
    if (marker.kind == TemplateMarkerKind::kBlockBegin) {
      // The check comes before the push, so with nine blocks open the tenth begin marker is
      // refused.
      if (open.size() == kMaxBlockDepth) {
        return Status::Error(LinePrefix(marker) + "block \"" + marker.name +
                             "\" is nested deeper than " + std::to_string(kMaxBlockDepth) +
                             " levels");
      }
      open.push_back(&marker);
    } else if (marker.kind == TemplateMarkerKind::kBlockEnd) {
      if (open.empty()) {
        return Status::Error(LinePrefix(marker) + "\"end block " + marker.name +
                             "\" has no open block to close");
      }
      // The end marker's name is not compared with that of the begin marker it closes.
      open.pop_back();
    }
  }
  if (!open.empty()) {
    // Only the innermost unclosed block is reported.
    return Status::Error(LinePrefix(*open.back()) + "block \"" + open.back()->name +
                         "\" has no end marker");
  }
  return Status::Ok();
}

}  // namespace tunevale
