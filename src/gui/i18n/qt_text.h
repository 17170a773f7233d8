#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <string_view>

#include "i18n/lang_data.h"

namespace tunevale {

// A program text for a widget: UTF-8, with its line breaks (CR LF, CR or LF) as Qt's "\n".
QString ToQString(std::string_view text);
// The text split at its line breaks; a final break adds no empty line.
QStringList ToQStringLines(std::string_view text);
// The section's texts whose names begin with the prefix (any letter case), by name.
QHash<QString, QString> TextsWithPrefix(const LangData::SectionTexts& texts,
                                        std::string_view prefix);

}  // namespace tunevale
