/*
 * Fakes the main form's search panel: the test sets caption, keyword and advanced fields directly,
 * the getters hand them to the controller, and the setters keep what the controller writes for the
 * test to read.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "views/main_form_view.h"

namespace tunevale::test {

// A search panel whose fields the test fills and whose changes it reads.
class RecordingMainFormView final : public MainFormView {
 public:
  std::string Caption() const override { return caption; }
  std::string KeywordText() const override { return keyword; }
  void SetKeywordText(const std::string& text) override { keyword = text; }
  void SetKeywordItems(const std::vector<std::string>& list) override { items = list; }
  AdvancedSearchFields AdvancedFields() const override { return advanced; }
  void SetActivePage(MainPage page) override { activePage = page; }

  std::string caption = "Tunevale";
  std::string keyword;
  std::vector<std::string> items;
  AdvancedSearchFields advanced;
  // Stays empty until the controller sets a page, so a test can tell no call from any page.
  std::optional<MainPage> activePage;
};

}  // namespace tunevale::test
