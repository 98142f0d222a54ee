/*
 * Lays out the find bar and turns its buttons and the Enter key into the Find signal, which
 * carries only the direction. The bar does no searching: whoever receives Find reads the text and
 * the two options from it and reports a miss through SetNotFound.
 */
#include "kit/ui/preview/find_bar.h"

#include "kit/ui/ui_texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace zarvel {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      FText(new QLineEdit(this)),
      FCase(new QCheckBox(UiText(u"clCaseSensitive"), this)),
      FWords(new QCheckBox(UiText(u"clWholeWords"), this)),
      FStatus(new QLabel(this)) {
  setObjectName(QStringLiteral("FindBar"));
  FText->setObjectName(QStringLiteral("FindText"));
  FCase->setObjectName(QStringLiteral("FindCase"));
  FWords->setObjectName(QStringLiteral("FindWholeWords"));
  auto* next = new QToolButton(this);
  next->setObjectName(QStringLiteral("FindNext"));
  next->setText(UiText(u"clFindNext"));
  auto* previous = new QToolButton(this);
  previous->setObjectName(QStringLiteral("FindPrevious"));
  previous->setText(UiText(u"clFindPrevious"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(UiText(u"clFindWhat"), this));
  layout->addWidget(FText, 1);
  layout->addWidget(previous);
  layout->addWidget(next);
  layout->addWidget(FCase);
  layout->addWidget(FWords);
  layout->addWidget(FStatus);
  connect(next, &QToolButton::clicked, this, [this] { emit Find(false); });
  connect(previous, &QToolButton::clicked, this, [this] { emit Find(true); });
  // A "not found" message belongs to the text it was shown for, so any change of the text clears
  // it.
  connect(FText, &QLineEdit::textChanged, this, [this] { SetNotFound(false); });
}

void FindBar::Open() {
  show();
  FText->setFocus();
  // With the old text selected, typing replaces it at once.
  FText->selectAll();
}

QString FindBar::Text() const { return FText->text(); }
bool FindBar::CaseSensitive() const { return FCase->isChecked(); }
bool FindBar::WholeWords() const { return FWords->isChecked(); }

void FindBar::SetNotFound(bool notFound) {
  FStatus->setText(notFound ? UiText(u"clTextNotFound") : QString());
}

// The line edit lets Enter through to its parent, so it arrives here while the text has the focus.
// Key_Enter is the one on the keypad. Other keys go to the base class, which leaves them for the
// parent window.
void FindBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit Find(event->modifiers() & Qt::ShiftModifier); return;
    default: QWidget::keyPressEvent(event);
  }
}

}  // namespace zarvel
