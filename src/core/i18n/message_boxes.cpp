#include "i18n/message_boxes.h"

#include "config/settings_batch.h"
#include "i18n/lang_keys.h"
#include "i18n/skin_texts.h"
#include "util/text.h"

namespace tunevale {

MessageBoxes::MessageBoxes(TSettings& settings, const MultiLang& language,
                           const NameValueList& skinTexts, MessageBoxView& view)
    : settings_(settings), language_(language), skinTexts_(skinTexts), view_(view) {}

void MessageBoxes::SetMainWindow(std::function<std::string()> mainWindowCaption) {
  mainWindowCaption_ = std::move(mainWindowCaption);
}

int MessageBoxes::ShowMessageBox(std::string_view key, const std::vector<std::string>& args,
                                 int showAgainId, MessageKind kind, MessageButtons buttons,
                                 int defaultResult) {
  return ShowText(FormatPlaceholders(language_.GetLangText(key), args), showAgainId, kind, buttons,
                  defaultResult);
}

void MessageBoxes::ShowErrorMessage(int code, std::string_view argument) {
  const std::string key = std::string(langkey::kErrorMessagePrefix) + std::to_string(code);
  std::string text = FormatPlaceholders(language_.GetLangText(key), {std::string(argument)});
  if (text.empty()) text = argument;
  // The finished text is looked up once more, as any message key, but not formatted again:
  // a "%" that came with the argument (a file name, an address) must reach the user as it is.
  ShowText(language_.GetLangText(text), 0, MessageKind::kError, MessageButtons::kOk, kResultNone);
}

int MessageBoxes::ShowText(const std::string& text, int showAgainId, MessageKind kind,
                           MessageButtons buttons, int defaultResult) {
  // A remembered answer needs no window, so it holds before the main window exists too.
  if (showAgainId != 0 && !settings_.GetShowAgain(showAgainId)) {
    return defaultResult != kResultNone ? defaultResult : settings_.GetShowAgainResult(showAgainId);
  }
  if (!mainWindowCaption_) return kResultNone;
  MessageBoxRequest request{mainWindowCaption_(), text, kind, ButtonsOf(buttons), std::nullopt};
  if (showAgainId != 0)
    request.showAgainText = SkinTextOrBuiltIn(skinTexts_, skinres::MSG_CAP_SHOWFLAG);
  const MessageBoxAnswer answer = view_.ShowMessageBox(request);
  // A box closed without an answer remembers nothing, ticked or not.
  if (showAgainId != 0 && answer.showAgainTicked && answer.result != kResultNone) {
    SettingsBatch batch(settings_);
    // A settings write that fails is kept in memory and goes out with the next one.
    static_cast<void>(settings_.SetShowAgain(showAgainId, false));
    static_cast<void>(settings_.SetShowAgainResult(showAgainId, answer.result));
  }
  return answer.result;
}

std::vector<MessageBoxButton> MessageBoxes::ButtonsOf(MessageButtons buttons) const {
  const auto button = [this](int result, std::string_view name) {
    return MessageBoxButton{result, SkinTextOrBuiltIn(skinTexts_, name)};
  };
  switch (buttons) {
    case MessageButtons::kYesNo:
      return {button(kResultYes, skinres::MSG_BTN_YES), button(kResultNo, skinres::MSG_BTN_NO)};
    case MessageButtons::kOkCancel:
      return {button(kResultOk, skinres::MSG_BTN_OK),
              button(kResultCancel, skinres::MSG_BTN_CANCEL)};
    case MessageButtons::kOk: break;
  }
  return {button(kResultOk, skinres::MSG_BTN_OK)};
}

}  // namespace tunevale
