#pragma once

#include <string>
#include <vector>

#include "views/browser_view.h"

namespace tunevale::test {

// Records every address, page and script a browser is given.
class RecordingBrowserView final : public BrowserView {
 public:
  void Navigate(const std::string& url) override { navigations.push_back(url); }
  void LoadHtml(const std::string& text) override { html.push_back(text); }
  void ExecScript(const std::string& statement) override { scripts.push_back(statement); }

  std::vector<std::string> navigations;
  std::vector<std::string> html;
  std::vector<std::string> scripts;
};

}  // namespace tunevale::test
