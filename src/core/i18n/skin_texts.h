#pragma once

#include <array>
#include <string>
#include <string_view>

#include "util/name_value_list.h"

// The texts of the skinned dialogs themselves (button captions, the message dialog's check
// box), NAME=text lines that a language's "skinres" section replaces. Only the message
// dialog's texts are built in so far.

namespace tunevale {

namespace skinres {
inline constexpr std::string_view MSG_BTN_YES = "MSG_BTN_YES";
inline constexpr std::string_view MSG_BTN_NO = "MSG_BTN_NO";
inline constexpr std::string_view MSG_BTN_OK = "MSG_BTN_OK";
inline constexpr std::string_view MSG_BTN_CANCEL = "MSG_BTN_CANCEL";
inline constexpr std::string_view MSG_CAP_SHOWFLAG = "MSG_CAP_SHOWFLAG";

inline constexpr std::array kMessageDialogKeys{MSG_BTN_YES, MSG_BTN_NO, MSG_BTN_OK, MSG_BTN_CANCEL,
                                               MSG_CAP_SHOWFLAG};
}  // namespace skinres

// The English texts in force until a language sets its own.
NameValueList BuiltInSkinTexts();

// The text of the name, or its built-in English text when a language emptied it.
std::string SkinTextOrBuiltIn(const NameValueList& skinTexts, std::string_view name);

}  // namespace tunevale
