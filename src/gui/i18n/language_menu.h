#pragma once

#include <QObject>

class QMenu;

namespace tunevale {

class TfrmEngineWnd;

// The language submenu `miChangeLanguage`: one item per language file above its separator
// (in reverse order, each put on top), the current language ticked whenever it opens.
class LanguageMenu final : public QObject {
  Q_OBJECT

 public:
  LanguageMenu(QMenu& miChangeLanguage, TfrmEngineWnd& engine);

  void FillLanguageMenuItem();

 private:
  void acLanguageExecute();

  QMenu& miChangeLanguage_;
  TfrmEngineWnd& engine_;
};

}  // namespace tunevale
