#pragma once

#include "i18n/lang_data.h"

namespace tunevale {

// The shipped English language file, built into the program: what the texts fall back to
// when the chosen language's file is missing or unreadable, so that message boxes and the
// template files named by language keys keep working.
TLangData BuiltInEnglish();

}  // namespace tunevale
