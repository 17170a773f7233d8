#pragma once

#include <QWidget>

namespace tunevale {

// Gives every field that a label introduces (the label's buddy) the label's text as its
// accessible name, without the mnemonic "&" and a closing colon, so that a screen reader
// speaks "Search Keywords" for the search box. Run after every language change.
void NameFieldsByTheirLabels(QWidget& window);

}  // namespace tunevale
