#pragma once

#include "i18n/lang_data.h"

namespace tunevale {

// The shipped English language file, built into the program: the texts in force until a
// language file is loaded, so that with a missing or unreadable one message boxes and the
// template files named by language keys keep working.
LangData BuiltInEnglish();

}  // namespace tunevale
