/*
 * Converts program texts to QString for widgets: from UTF-8, with every line break turned into
 * "\n". It also splits texts into lines and picks a section's texts by name prefix.
 */
#include "gui/i18n/qt_text.h"

#include "util/text.h"

namespace tunevale {

QString ToQString(std::string_view text) {
  QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // CR LF is replaced first, so "a\r\nb" gets one break and not two.
  converted.replace("\r\n", "\n");
  converted.replace('\r', '\n');
  return converted;
}

QStringList ToQStringLines(std::string_view text) {
  QStringList lines;
  for (const std::string& line : SplitLines(text)) lines << ToQString(line);
  return lines;
}

QHash<QString, QString> TextsWithPrefix(const LangData::SectionTexts& texts,
                                        std::string_view prefix) {
  QHash<QString, QString> found;
  for (const auto& [name, text] : texts) {
    // Names are kept as they are, so the hash's keys are the section's own names.
    if (StartsWithText(name, prefix)) found.insert(QString::fromStdString(name), ToQString(text));
  }
  return found;
}

}  // namespace tunevale
