#pragma once

#include <string>
#include <vector>

#include "search/search_keyword.h"

namespace tunevale {

// The pages of the page control `pcMain`, in the order of its tabs.
enum class MainPage { kHome, kResult, kCategory };

// The parts of the main window the search drives.
class MainFormView {
 public:
  // The window's caption, which message boxes take as theirs.
  virtual std::string Caption() const = 0;
  // The search box `cbKeyword`: its text and its drop-down list (the keyword history).
  virtual std::string KeywordText() const = 0;
  virtual void SetKeywordText(const std::string& text) = 0;
  virtual void SetKeywordItems(const std::vector<std::string>& items) = 0;
  // The advanced search panel.
  virtual AdvancedSearchFields AdvancedFields() const = 0;
  // The page control `pcMain`.
  virtual void SetActivePage(MainPage page) = 0;

 protected:
  ~MainFormView() = default;
};

}  // namespace tunevale
