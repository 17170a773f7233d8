#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "i18n/multi_lang.h"
#include "util/name_value_list.h"
#include "views/message_box_view.h"

namespace tunevale {

// Message boxes by language key (`dlgMessage`), with the memory of boxes the user asked not
// to see again (Setting.dat, by show-again identifier).
class MessageBoxes {
 public:
  MessageBoxes(TSettings& settings, const MultiLang& language, const NameValueList& skinTexts,
               MessageBoxView& view);

  // The main window's caption, which boxes take as theirs; without a main window (an empty
  // function) nothing is shown and the answer is kResultNone, unless the box has a remembered
  // answer.
  void SetMainWindow(std::function<std::string()> mainWindowCaption);

  // The key's text with "%1".."%9" filled from the arguments. With a show-again identifier
  // (not 0) the box carries the check box; once ticked, later calls show nothing and answer
  // the default result, or when that is 0, the remembered button.
  int ShowMessageBox(std::string_view key, const std::vector<std::string>& args, int showAgainId,
                     MessageKind kind, MessageButtons buttons, int defaultResult);
  // Error box with the text of "ERRORMSG_" + code, "%1" filled with the argument; the argument
  // alone when that text is empty.
  void ShowErrorMessage(int code, std::string_view argument);
  // Every box still open closes without an answer (kResultNone).
  void CloseOpenBoxes() { view_.CloseOpenBoxes(); }

 private:
  int ShowText(const std::string& text, int showAgainId, MessageKind kind, MessageButtons buttons,
               int defaultResult);
  std::vector<MessageBoxButton> ButtonsOf(MessageButtons buttons) const;

  TSettings& settings_;
  const MultiLang& language_;
  const NameValueList& skinTexts_;
  MessageBoxView& view_;
  std::function<std::string()> mainWindowCaption_;
};

}  // namespace tunevale
