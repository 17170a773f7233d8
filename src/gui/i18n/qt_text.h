#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace tunevale {

// A program text for a widget: UTF-8, with its line breaks (CR LF, CR or LF) as Qt's "\n".
QString ToQString(std::string_view text);
// The text split at its line breaks; a final break adds no empty line.
QStringList ToQStringLines(std::string_view text);

}  // namespace tunevale
