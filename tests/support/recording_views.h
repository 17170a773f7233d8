/*
 * Gives lighter recording fakes of the browser, player and main form views. Each is a struct whose
 * overrides append or store what they receive, and the test reads the public fields afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "views/browser_view.h"
#include "views/main_form_view.h"
#include "views/player_view.h"

namespace tunevale::test {

// Views of the main window that record what the controllers ask of them.

struct RecordingBrowser : BrowserView {
  void Navigate(const std::string& url) override { navigations.push_back(url); }
  void LoadHtml(const std::string& text) override { html.push_back(text); }
  void ExecScript(const std::string& statement) override { scripts.push_back(statement); }
  // Each list keeps every call's argument, in call order.
  std::vector<std::string> navigations;
  std::vector<std::string> html;
  std::vector<std::string> scripts;
};

struct RecordingPlayer : PlayerView {
  void SetCallbackVar(const std::string& command) override { commands.push_back(command); }
  // Every command, in the order it was written.
  std::vector<std::string> commands;
};

struct FakeMainForm : MainFormView {
  std::string KeywordText() const override { return keyword; }
  void SetKeywordText(const std::string& text) override { keyword = text; }
  void SetKeywordItems(const std::vector<std::string>& list) override { items = list; }
  AdvancedSearchFields AdvancedFields() const override { return advanced; }
  void SetActivePage(int page) override { activePage = page; }
  std::string keyword;
  std::vector<std::string> items;
  AdvancedSearchFields advanced;
  // Stays at -1 until SetActivePage is called, so a test can tell no call from any page.
  int activePage = -1;
};

}  // namespace tunevale::test
