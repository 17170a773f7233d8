#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QRect>

namespace tunevale {

// The program's dialogs are laid out at fixed places, in the designed pixels; each part is
// named, since the language files address its texts by that name.

// A title and a close button only.
inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A part placed at its top-left corner that reaches to the parent's right edge less a margin.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QPoint at);
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, QPoint at);
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect place);

// A field stays at its designed place unless the label before it has grown past it (a
// translation is often longer); run after every change of language.
void PlaceAfterLabel(QLabel& label, QWidget& field, int designedX);

}  // namespace tunevale
