#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <optional>
#include <string>

#include "app/engine_wnd.h"
#include "gui/i18n/language_component.h"
#include "i18n/lang_data.h"

namespace tunevale {

// The About box (`TfrmAboutForm`): the product, the version from the constants, a notice, and
// for a translation the credit of its translator.
class TfrmAboutForm final : public QDialog {
  Q_OBJECT

 public:
  TfrmAboutForm(QWidget* owner, TfrmEngineWnd& engine);

  QLabel* lbAbout = nullptr;
  QLabel* lbVersion = nullptr;
  QLabel* lbNotice = nullptr;
  QLabel* lbTranslater = nullptr;
  QPushButton* btnOK = nullptr;

 private:
  void FormCreate();

  TfrmEngineWnd& engine_;
  std::optional<LanguageComponent> smLanguage_;
};

// The translator credit of a language's "Info" section: empty for English (exactly that
// name) or a language without a name.
std::string TranslatorCredit(const LangData& language);

}  // namespace tunevale
