#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pages/template_markers.h"
#include "util/status.h"

namespace tunevale {

// Renders a page template with named values and repeated, nested blocks. One object serves
// one rendering: load the template, fill in the data, Parse, read Output.
//
// In the template, "{NAME}" is replaced by a variable's value and the text between
// "<!-- begin block NAME -->" and "<!-- end block NAME -->" is written once per instance of
// that block, in the order the instances were begun; a block without instances is left out
// with everything in it. Markers are recognised anywhere, whatever the case of their letters.
// A variable is looked up in the instance being written, then in each enclosing instance,
// then at the top level; one set nowhere renders as nothing. Values are written as they are,
// without HTML escaping. Output lines end with CR LF.
//
// Filling in: SetVar sets a variable in the current scope (the top level at first);
// BeginBlock opens the next instance of a block inside the current scope and makes it the
// current scope until its EndBlock. Instances of a block are begun one after the other.
class TYewTpl {
 public:
  // Reads the template file. A file that cannot be read, or whose block markers do not pair
  // up or nest deeper than kMaxBlockDepth, is refused with the reason and the line; then no
  // template is loaded and Parse renders nothing.
  Status LoadTemplate(const std::string& fileName);
  // The same for a template held in memory.
  Status LoadTemplateText(std::string_view text);

  void BeginBlock(std::string_view blockName);
  // The first value set for a name in a scope wins. A backslash-apostrophe in the value is
  // written as a plain apostrophe.
  void SetVar(std::string_view name, std::string_view value);
  // Closes the innermost open instance; without one open, nothing happens.
  void EndBlock();

  // Renders the loaded template with the data filled in so far into Output.
  void Parse();
  const std::string& Output() const& { return output_; }
  // The rendered text handed over without a copy: std::move(tpl).Output().
  std::string Output() && { return std::move(output_); }

 private:
  // The top level or one block instance, with the variables set in it.
  struct Scope {
    size_t parent = 0;  // the enclosing scope; the top level (0) is its own
    // Lower-case name and first value; a scope holds a handful, so they are looked through.
    std::vector<std::pair<std::string, std::string>> vars;
  };

  // Walks the template with the data, handing each piece of the page to write.
  template <typename Write>
  void Render(Write write) const;
  // The value, or nothing when the variable is set nowhere on the way up.
  const std::string* LookupVar(size_t scope, std::string_view lowerName) const;

  std::string text_;  // the template's lines, each ended by CR LF
  std::vector<TemplateMarker> markers_;
  std::vector<std::string> lowerNames_;  // the markers' names in lower case

  // Scope paths name block instances: instance i of block B inside scope P is
  // P + "@" + B + "[" + i + "]"; the top level is "". Each instance begun has a scope, found
  // by its path with ASCII letters in lower case.
  std::vector<Scope> scopes_{Scope{}};
  std::unordered_map<std::string, size_t> scopeByPath_;
  size_t curScope_ = 0;
  std::string curPath_;
  size_t depth_ = 0;
  std::string lastPath_;       // un-indexed path of the block begun last
  std::vector<int> counters_;  // instance number in use at each depth

  std::string output_;
};

}  // namespace tunevale
