#pragma once

#include <QWidget>

namespace tunevale {

// A part with its documented component name, by which language files and skins find it.
template <typename Part>
Part* Named(Part* part, const char* name) {
  part->setObjectName(name);
  return part;
}

// A plain container that a skin can colour: it draws the background its style sheet names.
inline QWidget* Panel(const char* name) {
  auto* panel = Named(new QWidget, name);
  panel->setAttribute(Qt::WA_StyledBackground);
  return panel;
}

}  // namespace tunevale
