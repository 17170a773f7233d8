/*
 * Checks that saving a parsed saved list and reading it back gives the same tasks; the fuzzer and
 * its corpus test both use it. The text is parsed once, serialised, parsed again, and the two task
 * lists are compared field by field. Input in which any task's comment, written as comma text, is
 * longer than kMaxValue passes without being compared.
 */
#include "fuzz/saved_list_round_trip.h"

#include <algorithm>

#include "download/comma_text.h"
#include "download/saved_list.h"

namespace tunevale::test {

namespace {

constexpr size_t kMaxValue = 2047;

// Compares every field that a save keeps, including each redirect field. The stream size is
// excused for finished tasks.
bool Same(const SavedTask& a, const SavedTask& b) {
  // The stream's size is kept only for a task on its way.
  const bool sizeKept = a.state == KFinished || a.streamSize == b.streamSize;
  return a.url == b.url && a.fileName == b.fileName && a.caption == b.caption &&
         a.comment == b.comment && a.state == b.state &&
         a.redirect.INeedRedirect == b.redirect.INeedRedirect &&
         a.redirect.RedirectTheme == b.redirect.RedirectTheme &&
         a.redirect.RedirectURL == b.redirect.RedirectURL && a.failReason == b.failReason &&
         sizeKept;
}

}  // namespace

bool SavedListRoundTrips(std::string_view text) {
  const std::vector<SavedTask> tasks = ParseSavedList(text);
  const bool fits = std::all_of(tasks.begin(), tasks.end(), [](const SavedTask& task) {
    return ToCommaText(task.comment).size() <= kMaxValue;
  });
  // A comment that would be cut on reading cannot come back the same, so such input counts as
  // passing.
  if (!fits) return true;
  const std::vector<SavedTask> again = ParseSavedList(SerializeSavedList(tasks));
  // Because both ranges are given to std::equal, the check also fails if the second parse yields a
  // different number of tasks.
  return std::equal(tasks.begin(), tasks.end(), again.begin(), again.end(), Same);
}

}  // namespace tunevale::test
