/*
 * Builds the search panel and the advanced panel that slides down over it, and turns clicks and
 * Enter presses into searchRequested or advancedSearchRequested. The advanced panel is a scroll
 * area child of this widget that is placed by hand, outside the layout. resizeEvent sizes it, and
 * the slide animation moves its pos between fully above the panel and the top. slidingDown_
 * records the direction of the last slide. The animation's finished handler and AdvancedPanelShown
 * read it to reset the check boxes, move focus and tell whether the panel counts as shown.
 */
#include "gui/widgets/search_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "gui/widgets/keyword_box.h"
#include "gui/widgets/named.h"

namespace tunevale {

namespace {

// The advanced panel slid in eleven steps of 10 ms.
constexpr int kSlideMilliseconds = 110;
// The advanced panel's least height in pixels; it grows to its layout's size hint where that is
// taller.
constexpr int kAdvancedPanelHeight = 329;

QLabel* LabelFor(const char* name, const QString& text, QWidget* buddy) {
  auto* label = Named(new QLabel(text), name);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

SearchPanel::SearchPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("pnlSearch");
  setAttribute(Qt::WA_StyledBackground);
  cbKeyword_ = Named(new KeywordBox, "cbKeyword");
  auto* btnSearchNow = Named(new QPushButton(tr("Search MP3 Now!")), "btnSearchNow");
  btnSearchNow->setDefault(false);
  cbAdvanceOptions_ = Named(new QCheckBox(tr("Advance")), "cbAdvanceOptions");
  auto* tlbInfo = Named(new QLabel, "tlbInfo");
  tlbInfo->setWordWrap(true);
  tlbInfo->setTextFormat(Qt::PlainText);
  tlbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->addWidget(LabelFor("spSkinStdLabel2", tr("Search Keywords"), cbKeyword_));
  layout->addWidget(cbKeyword_);
  layout->addWidget(btnSearchNow);
  layout->addWidget(cbAdvanceOptions_, 0, Qt::AlignLeft);
  layout->addSpacing(14);
  layout->addWidget(tlbInfo);
  layout->addStretch();

  pnlAdv_ = MakeAdvancedPanel();
  slide_ = new QPropertyAnimation(pnlAdv_, "pos", this);
  slide_->setDuration(kSlideMilliseconds);
  // Runs once per slide. After a slide down, the main box is unticked again. After a slide up, the
  // panel is hidden and its own box, which the click unticked, is ticked again.
  connect(slide_, &QPropertyAnimation::finished, this, [this] {
    if (slidingDown_) {
      cbAdvanceOptions_->setChecked(false);
      edtArtist_->setFocus();
    } else {
      pnlAdv_->hide();
      cbAdv_->setChecked(true);
      cbKeyword_->setFocus();
    }
  });
  connect(btnSearchNow, &QPushButton::clicked, this, &SearchPanel::searchRequested);
  connect(cbKeyword_, &KeywordBox::enterPressed, this, &SearchPanel::searchRequested);
  connect(cbAdvanceOptions_, &QCheckBox::clicked, this, [this] { SlideAdvancedPanel(true); });
  connect(cbAdv_, &QCheckBox::clicked, this, [this] { SlideAdvancedPanel(false); });
}

QWidget* SearchPanel::MakeAdvancedPanel() {
  // The form scrolls where the window is too short for it, so that its button and its
  // "Advance" box stay in reach.
  auto* scroller = Named(new QScrollArea(this), "pnlAdv");
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* panel = new QWidget;
  panel->setObjectName("pnlAdvFields");
  edtArtist_ = Named(new QLineEdit, "edtArtist");
  edtTitle_ = Named(new QLineEdit, "edtTitle");
  edtAlbum_ = Named(new QLineEdit, "edtAlbum");
  edtEdition_ = Named(new QComboBox, "edtEdition");
  edtEdition_->addItems({"search all editions", "live edtion", "unplugged edtion", "remix edition",
                         "cover edition", "piano edition", "guitar edition"});
  cbAdv_ = Named(new QCheckBox(tr("Advance")), "cbAdv");
  cbAdv_->setChecked(true);
  auto* btnAdvSearch = Named(new QPushButton(tr("Search MP3 Now!")), "btnAdvSearch");
  connect(btnAdvSearch, &QPushButton::clicked, this, &SearchPanel::advancedSearchRequested);
  for (QLineEdit* edit : {edtArtist_, edtTitle_, edtAlbum_}) {
    connect(edit, &QLineEdit::returnPressed, this, &SearchPanel::advancedSearchRequested);
  }

  // Labels above their fields: the panel is narrow and the fields get its whole width.
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(2);
  layout->addWidget(Named(new QLabel(tr("Advance Search")), "lbAdv"));
  const std::pair<const char*, QWidget*> fields[] = {{"lbAdvArtist", edtArtist_},
                                                     {"lbAdvTitle", edtTitle_},
                                                     {"lbAdvAlbum", edtAlbum_},
                                                     {"lbAdvEdition", edtEdition_}};
  const QString captions[] = {tr("Artist:"), tr("Title:"), tr("Album:"), tr("Edition:")};
  for (size_t i = 0; i < std::size(fields); ++i) {
    layout->addSpacing(4);
    layout->addWidget(LabelFor(fields[i].first, captions[i], fields[i].second));
    layout->addWidget(fields[i].second);
  }
  layout->addSpacing(8);
  layout->addWidget(btnAdvSearch);
  layout->addWidget(cbAdv_, 0, Qt::AlignLeft);
  layout->addStretch();
  // Fixed here so that resizeEvent can read it back as the height the fields need; a hint of 300
  // still gives 329.
  panel->setMinimumHeight(std::max(kAdvancedPanelHeight, layout->sizeHint().height()));
  scroller->setWidget(panel);
  // The skin's background of pnlAdv shows through; a scroll area would fill its widget.
  panel->setAutoFillBackground(false);
  scroller->hide();
  return scroller;
}

AdvancedSearchFields SearchPanel::AdvancedFields() const {
  return {edtArtist_->text().toStdString(), edtTitle_->text().toStdString(),
          edtAlbum_->text().toStdString(), edtEdition_->currentIndex(),
          edtEdition_->currentText().toStdString()};
}

bool SearchPanel::AdvancedPanelShown() const {
  // False during a slide up, although the panel is still visible until that slide ends.
  return pnlAdv_->isVisible() && (slidingDown_ || slide_->state() != QAbstractAnimation::Running);
}

void SearchPanel::SlideAdvancedPanel(bool down) {
  const int height = pnlAdv_->height();
  slidingDown_ = down;
  // Stopping first lets an upward reversal mid-slide start from where the panel is now; a slide
  // down always restarts from fully above, at -height.
  slide_->stop();
  if (down) {
    pnlAdv_->move(0, -height);
    pnlAdv_->show();
    pnlAdv_->raise();
  }
  // With a 329-pixel panel, a slide down goes from (0,-329) to (0,0) and a slide up from the
  // current position to (0,-329), each in 110 ms.
  slide_->setStartValue(pnlAdv_->pos());
  slide_->setEndValue(QPoint(0, down ? 0 : -height));
  slide_->start();
}

void SearchPanel::resizeEvent(QResizeEvent* event) {
  // As tall as its fields, or as the search panel where that is shorter: the fields scroll.
  const int fieldsHeight = static_cast<QScrollArea*>(pnlAdv_)->widget()->minimumHeight();
  // With fields 329 tall, a 250-pixel-tall search panel makes the advanced panel 250 tall and the
  // rest scrolls; at 600 it stays 329.
  pnlAdv_->resize(event->size().width(), std::min(event->size().height(), fieldsHeight));
  // A shown panel at rest is pinned to the top; during a slide the animation owns its position.
  if (AdvancedPanelShown() && slide_->state() != QAbstractAnimation::Running) pnlAdv_->move(0, 0);
  QWidget::resizeEvent(event);
}

}  // namespace tunevale
