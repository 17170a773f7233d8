#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QRect>

#include <utility>
#include <vector>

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

// Fields in a column after their labels stay at the designed left edge unless a label has grown
// past it (a translation is often longer); then the column moves right and the fields keep
// their right edges, or with keepWidth their widths. Run after every change of language.
void PlaceAfterLabels(const std::vector<std::pair<QLabel*, QWidget*>>& rows, int designedX,
                      bool keepWidth = false);

}  // namespace tunevale
