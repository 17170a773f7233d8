#pragma once

#include <QWidget>

#include <functional>

#include "search/search_keyword.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;

namespace tunevale {

class KeywordBox;

// The search panel `pnlSearch`: the keyword box with its history, the search button, the
// "Advance" check box that slides the advanced panel `pnlAdv` down over the panel, and the
// info text. The panel only collects what the user does; searching is the controller's.
class SearchPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit SearchPanel(QWidget* parent = nullptr);

  KeywordBox& cbKeyword() { return *cbKeyword_; }
  AdvancedSearchFields AdvancedFields() const;
  // Whether the advanced panel is down (or on its way down).
  bool AdvancedPanelShown() const;

 signals:
  // The search button or Enter in the keyword box (`btnSearchNowClick`).
  void searchRequested();
  // The advanced panel's search button or Enter in one of its fields (`btnAdvSearchClick`).
  void advancedSearchRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* MakeAdvancedPanel();
  // Slides the advanced panel in (down) or out (up); each check box ends in its first state.
  void SlideAdvancedPanel(bool down);

  KeywordBox* cbKeyword_ = nullptr;
  QWidget* pnlAdv_ = nullptr;
  QLineEdit* edtArtist_ = nullptr;
  QLineEdit* edtTitle_ = nullptr;
  QLineEdit* edtAlbum_ = nullptr;
  QComboBox* edtEdition_ = nullptr;
  QCheckBox* cbAdvanceOptions_ = nullptr;
  QCheckBox* cbAdv_ = nullptr;
  QPropertyAnimation* slide_ = nullptr;
  bool slidingDown_ = false;
};

}  // namespace tunevale
