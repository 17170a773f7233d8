#include "app/update_check.h"

#include <cstdlib>

#include "config/key_access.h"
#include "i18n/lang_keys.h"
#include "i18n/web_links.h"
#include "util/date_time.h"
#include "util/name_value_list.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr std::chrono::milliseconds kTimeout{5000};

}  // namespace

UpdateCheck::UpdateCheck(TSettings& settings, NetworkThread& network, MessageBoxes& boxes,
                         std::function<std::string()> queryParams)
    : settings_(settings),
      boxes_(boxes),
      queryParams_(std::move(queryParams)),
      iedNetConnection_(network) {
  iedNetConnection_.Agent = "Tunevale/" + settings.AppVer();
  iedNetConnection_.UseCache = false;
  iedNetConnection_.Limits.connectTimeout = kTimeout;
  iedNetConnection_.Limits.lowSpeedTime =
      std::chrono::duration_cast<std::chrono::seconds>(kTimeout);
  // The whole answer within the time-out, so that a server sending a byte now and then
  // cannot keep the check (and every later one of this run) waiting.
  iedNetConnection_.Limits.pageTimeout = kTimeout;
  iedNetConnection_.OnDoneString = [this](THTTPGet&, const std::string& answer) {
    iedNetConnectionComplete(true, answer);
  };
  iedNetConnection_.OnError = [this](THTTPGet&, const std::string&) {
    iedNetConnectionComplete(false, std::string());
  };
}

std::string UpdateCheck::RequestUrl() const {
  std::string address = Read(settings_, key::URLUpdateURL);
  if (!address.empty() && address.find("://") == std::string::npos) address = "http://" + address;
  return address + queryParams_();
}

void UpdateCheck::CheckForUpdate(bool manual) {
  if (manual) updateManual_ = true;
  if (updateBusy_) return;
  updateBusy_ = true;
  iedNetConnection_.URL = RequestUrl();
  iedNetConnection_.Start();
}

void UpdateCheck::AutoCheckForUpdate() {
  const int today = DayNumber(NowLocalDateTime());
  if (std::abs(today - Read(settings_, key::LastUpdateDate)) >= 1) CheckForUpdate(false);
}

void UpdateCheck::iedNetConnectionComplete(bool received, const std::string& answer) {
  // A settings write that fails is kept in memory and goes out with the next one.
  static_cast<void>(Write(settings_, key::LastUpdateDate, DayNumber(NowLocalDateTime())));
  if (!updateBusy_) return;
  updateBusy_ = false;
  const NameValueList lines(SplitLines(answer));
  const bool valid = received && !answer.empty() &&
                     SameText(lines.Value("magicword"), Read(settings_, key::AppMagicWord));
  if (!valid) {
    if (updateManual_) boxes_.ShowErrorMessage(1011, "");
    return;
  }
  if (!updateManual_ &&
      (!Read(settings_, key::AutoCheckUpdate) || Read(settings_, key::UpdateNoAutoCheck))) {
    return;
  }
  ShowAnswer(ParseDecimalInt(lines.Value("Result")).value_or(0), lines.Value("info"),
             lines.Value("page"));
}

void UpdateCheck::ShowAnswer(int result, const std::string& info, const std::string& page) {
  if (result == 0) {
    if (updateManual_) {
      boxes_.ShowMessageBox(langkey::MSGBOX_LastVersionAlready, {}, 0, MessageKind::kInformation,
                            MessageButtons::kOk, kResultNone);
    }
    return;
  }
  if (result != 1) return;
  // The info text may name a language key; anything else is shown as it came.
  const int answer = boxes_.ShowMessageBox(info, {}, 0, MessageKind::kConfirmation,
                                           MessageButtons::kOkCancel, kResultNone);
  if (answer == kResultOk) {
    // Only a web page: the address comes from another machine.
    if (IsWebAddress(page)) OpenUrl(page);
    return;
  }
  // A box closed without an answer (the program ends) asks nothing more.
  if (answer != kResultNone && !updateManual_ &&
      boxes_.ShowMessageBox(langkey::MSGBOX_AutoCheckUpdate, {}, 0, MessageKind::kConfirmation,
                            MessageButtons::kYesNo, kResultNone) == kResultNo) {
    // A settings write that fails is kept in memory and goes out with the next one.
    static_cast<void>(Write(settings_, key::AutoCheckUpdate, false));
  }
}

}  // namespace tunevale
