/*
 * Builds the fixed-size About dialog and fills its version line and translator credit from the
 * current language. The language hook is set up last, after every label exists, because FormCreate
 * writes into those labels.
 */
#include "gui/forms/about_form.h"

#include "config/key_access.h"
#include "gui/forms/dialog_parts.h"
#include "gui/i18n/qt_text.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr char kVersionTemplate[] = "Version %1";

}  // namespace

std::string TranslatorCredit(const LangData& language) {
  const std::string name = language.Find("Info", "Language").value_or("");
  // There is no credit for English or an unnamed language. Otherwise the credit is the language
  // name, the phrase, a line break and the translator, which may be empty.
  if (name.empty() || name == "English") return {};
  return name + " is tranlated by \r\n" + language.Find("Info", "Translator").value_or("");
}

TfrmAboutForm::TfrmAboutForm(QWidget* owner, TfrmEngineWnd& engine)
    : QDialog(owner, kDialogFlags), engine_(engine) {
  setObjectName(QStringLiteral("TfrmAboutForm"));
  setWindowTitle(QStringLiteral("About Tunevale"));
  setFixedSize(409, 175);

  lbAbout = MakeLabel(this, "lbAbout", "Tunevale", {8, 24});
  QFont productFont = lbAbout->font();
  productFont.setBold(true);
  productFont.setPointSizeF(productFont.pointSizeF() * 1.5);
  lbAbout->setFont(productFont);
  // The height comes from the size hint after the font was enlarged, so the larger title is not
  // clipped.
  lbAbout->resize(353, lbAbout->sizeHint().height());
  lbVersion = MakeLabel(this, "lbVersion", kVersionTemplate, {8, 57});
  lbVersion->resize(281, 24);
  lbNotice = MakeLabel(this, "lbNotice", "", {8, 80});
  lbNotice->setWordWrap(true);
  lbNotice->resize(393, 50);
  // Laid out below the client area, as designed: it holds the credit without showing it.
  lbTranslater = MakeLabel(this, "lbTranslater", "", {8, 216});
  lbTranslater->setWordWrap(true);
  lbTranslater->resize(353, lbTranslater->height());
  btnOK = MakeButton(this, "btnOK", "&OK", {307, 141, 75, 25});
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  smLanguage_.emplace(*this, engine_.Language(), [this] { FormCreate(); });
}

void TfrmAboutForm::FormCreate() {
  const std::string versionTemplate =
      engine_.Language().FindText("TfrmAboutForm", "lbVersion.Lines").value_or(kVersionTemplate);
  lbVersion->setText(
      ToQString(FormatPlaceholders(versionTemplate, {Read(engine_.Settings(), key::AppVer)})));
  lbTranslater->setText(ToQString(TranslatorCredit(engine_.Language().Current())));
}

}  // namespace tunevale
