/*
 * Joins the application name and the version text with two blanks for the window caption.
 */
#include "forms/main_form_caption.h"

namespace tunevale {

std::string MainFormCaption(std::string_view appName, std::string_view appVer) {
  return std::string(appName) + "  " + std::string(appVer);
}

}  // namespace tunevale
