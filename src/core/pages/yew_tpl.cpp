#include "pages/yew_tpl.h"

#include <array>

#include "util/files.h"
#include "util/text.h"

namespace tunevale {

namespace {

// The scope that encloses a block instance; the top level for an outermost one.
std::string_view ParentScope(std::string_view path) {
  const size_t at = path.rfind('@');
  return at == std::string_view::npos ? std::string_view() : path.substr(0, at);
}

std::string InstancePath(std::string_view scope, std::string_view block, int instance) {
  return std::string(scope) + "@" + std::string(block) + "[" + std::to_string(instance) + "]";
}

std::string UnescapeApostrophes(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\'') ++i;
    result += value[i];
  }
  return result;
}

}  // namespace

Status TYewTpl::LoadTemplate(const std::string& fileName) {
  const auto bytes = ReadFileBytes(fileName);
  if (!bytes) return Status::Error("Cannot read the template file " + fileName);
  Status status = LoadTemplateText(*bytes);
  if (!status) return Status::Error("Template " + fileName + ", " + status.error);
  return status;
}

Status TYewTpl::LoadTemplateText(std::string_view text) {
  text_.clear();
  for (const std::string& line : SplitLines(text)) text_ += line + "\r\n";
  markers_ = FindTemplateMarkers(text_);
  Status status = CheckBlockNesting(markers_);
  if (!status) {
    text_.clear();
    markers_.clear();
  }
  lowerNames_.clear();
  for (const TemplateMarker& marker : markers_) lowerNames_.push_back(LowerAscii(marker.name));
  return status;
}

void TYewTpl::BeginBlock(std::string_view blockName) {
  ++depth_;
  if (counters_.size() <= depth_) counters_.resize(depth_ + 1, 0);
  std::string path = curPath_ + "@" + std::string(blockName);
  // The count goes on only for the same block, also when the instance before held nested
  // blocks; a sibling whose name merely begins the same ("item" after "items") starts at 0.
  const bool sameBlock = lastPath_.starts_with(path) &&
                         (lastPath_.size() == path.size() || lastPath_[path.size()] == '[');
  counters_[depth_] = sameBlock ? counters_[depth_] + 1 : 0;
  curPath_ = InstancePath(curPath_, blockName, counters_[depth_]);
  lastPath_ = std::move(path);
  const auto [entry, added] = scopeByPath_.try_emplace(LowerAscii(curPath_), scopes_.size());
  if (added) scopes_.push_back({curScope_, {}});
  curScope_ = entry->second;
}

void TYewTpl::SetVar(std::string_view name, std::string_view value) {
  std::string lowerName = LowerAscii(name);
  auto& vars = scopes_[curScope_].vars;
  for (const auto& var : vars) {
    if (var.first == lowerName) return;
  }
  vars.emplace_back(std::move(lowerName), UnescapeApostrophes(value));
}

void TYewTpl::EndBlock() {
  if (depth_ == 0) return;
  curPath_.resize(ParentScope(curPath_).size());
  curScope_ = scopes_[curScope_].parent;
  --depth_;
}

const std::string* TYewTpl::LookupVar(size_t scope, std::string_view lowerName) const {
  while (true) {
    for (const auto& var : scopes_[scope].vars) {
      if (var.first == lowerName) return &var.second;
    }
    if (scope == 0) return nullptr;
    scope = scopes_[scope].parent;
  }
}

// Walks the markers with one state per depth. A block is entered once per instance number,
// from 0 up: after its end marker the walk goes back in front of its begin marker and tries
// the next number, until a number above 0 has no instance; then it resumes after the end
// marker. A block whose instance 0 is missing is walked silently once so that its own end
// marker is found. Positions are marker indexes: position i stands for the text offset just
// past marker i - 1.
template <typename Write>
void TYewTpl::Render(Write write) const {
  constexpr size_t kStates = kMaxBlockDepth + 2;
  std::array<size_t, kStates> pos{};      // next marker to look at
  std::array<size_t, kStates> resume{};   // where to go on once the block ahead is done
  std::array<int, kStates> instance{};    // instance number being written
  std::array<bool, kStates> enabled{};    // whether text at this depth is written
  std::array<size_t, kStates> scopeAt{};  // the scope of the instance being written
  size_t depth = 0;
  enabled[0] = true;
  std::string scope;  // its path, in lower case

  const auto offsetOf = [this](size_t position) {
    return position == 0 ? size_t{0} : markers_[position - 1].end;
  };
  while (pos[depth] < markers_.size()) {
    const size_t position = pos[depth];
    const TemplateMarker& marker = markers_[position];
    const std::string_view before =
        std::string_view(text_).substr(offsetOf(position), marker.begin - offsetOf(position));
    switch (marker.kind) {
      case TemplateMarkerKind::kVariable:
        if (enabled[depth]) {
          write(before);
          if (const std::string* value = LookupVar(scopeAt[depth], lowerNames_[position])) {
            write(*value);
          }
        }
        pos[depth] = position + 1;
        break;
      case TemplateMarkerKind::kBlockBegin:
        // The text ahead of a block is written on the first pass only.
        if (enabled[depth] && instance[depth + 1] == 0) write(before);
        ++depth;
        pos[depth] = position + 1;
        instance[depth + 1] = 0;
        scope = InstancePath(scope, lowerNames_[position], instance[depth]);
        if (const auto found = scopeByPath_.find(scope); found != scopeByPath_.end()) {
          enabled[depth] = true;
          scopeAt[depth] = found->second;
        } else {
          enabled[depth] = false;
        }
        if (!enabled[depth] && instance[depth] > 0) {
          scope.resize(ParentScope(scope).size());
          instance[depth] = 0;
          --depth;
          pos[depth] = resume[depth];
        }
        break;
      case TemplateMarkerKind::kBlockEnd:
        if (enabled[depth]) write(before);
        ++instance[depth];
        scope.resize(ParentScope(scope).size());
        --depth;
        resume[depth] = position + 1;
        break;
    }
  }
  write(std::string_view(text_).substr(offsetOf(pos[depth])));
}

void TYewTpl::Parse() {
  // A first walk measures the page, so that it is written into one block of memory: a page
  // of a thousand entries is a megabyte, and growing it step by step costs more than the walk.
  size_t size = 0;
  Render([&size](std::string_view part) { size += part.size(); });
  output_.clear();
  output_.reserve(size);
  Render([this](std::string_view part) { output_ += part; });
}

}  // namespace tunevale
