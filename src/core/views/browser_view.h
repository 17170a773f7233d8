#pragma once

#include <string>

namespace tunevale {

// One of the main window's embedded browsers (the result, category or hot songs page).
class BrowserView {
 public:
  virtual void Navigate(const std::string& url) = 0;
  // Shows the HTML text, without a base address.
  virtual void LoadHtml(const std::string& html) = 0;
  // Runs a statement in the page's scripts; errors and a page without scripts are ignored.
  virtual void ExecScript(const std::string& statement) = 0;

 protected:
  ~BrowserView() = default;
};

}  // namespace tunevale
