#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tunevale {

// The text of a key "component.property" in the window's language section, if any.
using WindowTextLookup = std::function<std::optional<std::string>(const std::string& key)>;

// Gives the window and then each of its named parts (widgets, actions, menus; not child
// windows, which translate themselves) the texts that the lookup holds for their text
// properties: Caption, Hint, Text, Items and Lines (split at line breaks), and the indexed
// items Columns[i].Caption of list and table views. The window itself is named by its class
// name without the leading "T" (frmMainForm.Caption). Absent keys leave texts unchanged.
void ApplyWindowTexts(QWidget& window, const WindowTextLookup& lookup);

}  // namespace tunevale
