#pragma once

#include <array>
#include <string_view>

#include "i18n/lang_data.h"

namespace tunevale {

// Window classes: the windows' object names and their sections in a language file.
namespace window {
inline constexpr std::string_view TfrmMainForm = "TfrmMainForm";
inline constexpr std::string_view TfrmPrepareDownload = "TfrmPrepareDownload";
inline constexpr std::string_view TfrmOptionForm = "TfrmOptionForm";
inline constexpr std::string_view TfrmDownloadSettings = "TfrmDownloadSettings";
inline constexpr std::string_view TfrmAboutForm = "TfrmAboutForm";
inline constexpr std::array kAll{TfrmMainForm, TfrmPrepareDownload, TfrmOptionForm,
                                 TfrmDownloadSettings, TfrmAboutForm};
}  // namespace window

// The English texts the windows are designed with, one section per window class, keyed
// component.property; in force until a language file is loaded. No "ResString" section:
// message keys read as themselves until then.
LangData BuiltInLangData();

}  // namespace tunevale
