/*
 * Sets each labelled field's accessible name from its label's text.
 */
#include "gui/i18n/accessible_names.h"

#include <QLabel>
#include <QRegularExpression>

namespace tunevale {

void NameFieldsByTheirLabels(QWidget& window) {
  for (QLabel* label : window.findChildren<QLabel*>()) {
    QWidget* field = label->buddy();
    if (!field) continue;
    QString name = label->text();
    // "Search &Keywords:" loses its mnemonic and then its colon to become "Search Keywords"; a
    // doubled "&&" leaves one "&".
    name.remove(QRegularExpression("&(?!&)")).replace("&&", "&");
    name = name.trimmed();
    if (name.endsWith(':')) name.chop(1);
    field->setAccessibleName(name);
  }
}

}  // namespace tunevale
