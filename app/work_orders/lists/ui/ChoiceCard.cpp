/*
 * Lays out an icon, texts and an arrow in one row and runs the stored callback on a left click,
 * Return, Enter or Space. The sizes come from choiceCardLook, picked by the card's own width: the
 * constructor applies them once and resizeEvent again when the width crosses the limit. The icon
 * is a pixmap drawn for one size, so applyLook makes it anew along with the margins.
 */
#include "work_orders/lists/ui/ChoiceCard.h"

#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

// A width of 479 gives the compact look, 480 the default one. The icon box is then 22 + 2 * 10 =
// 42 px a side, or 24 + 2 * 12 = 48.
ChoiceCardLook choiceCardLook(int availableWidth)
{
    if (availableWidth < 480)
        return ChoiceCardLook{.padding = 16, .iconSize = 22, .iconPadding = 10, .gap = 12};
    return ChoiceCardLook{};
}

ChoiceCard::ChoiceCard(Setup setup, QWidget* parent)
    : QFrame(parent)
    , m_setup(std::move(setup))
{
    setObjectName(u"choiceCard"_s);
    // Styled by a mark, not by its name, so a chooser may name each card after its option.
    setProperty("choiceCard", true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // QLabel is a QFrame too, so the property in the selector keeps this border and background off
    // the labels inside the card.
    setStyleSheet(u"QFrame[choiceCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 16px; }\n"
                  "QFrame[choiceCard=\"true\"]:focus { border: 2px solid %3; }"_s.arg(
        m_setup.background.name(QColor::HexArgb), m_setup.border.name(QColor::HexArgb), cssColor(themeOf(this).scheme.primary)));
    m_row = new QHBoxLayout(this);
    m_iconBox = plainTextLabel(this);
    m_iconBox->setObjectName(u"choiceCardIcon"_s);
    m_iconBox->setAlignment(Qt::AlignCenter);
    m_row->addWidget(m_iconBox, 0, Qt::AlignVCenter);
    m_gap = new QSpacerItem(16, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_row->addSpacerItem(m_gap);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(m_setup.title, this);
    title->setObjectName(u"choiceCardTitle"_s);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    // pointSizeF() is -1 for a font sized in pixels, so the scaling follows the unit in use: 14 px
    // gives 16.1, rounded to 16.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.15);
    else
        font.setPixelSize(int(std::lround(font.pixelSize() * 1.15)));
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    texts->addWidget(title);
    auto* description = new QLabel(m_setup.description, this);
    description->setObjectName(u"choiceCardDescription"_s);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setStyleSheet(u"color: %1;"_s.arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    texts->addWidget(description);
    m_row->addLayout(texts, 1);
    m_row->addSpacing(8);
    auto* arrow = plainTextLabel(this);
    arrow->setObjectName(u"choiceCardArrow"_s);
    arrow->setPixmap(materialIconOf(materialIcon::arrowForwardIos, themeOf(this).scheme.onSurfaceVariant, 16).pixmap(16, 16));
    m_row->addWidget(arrow, 0, Qt::AlignVCenter);
    // Needed here because resizeEvent skips applyLook while the padding stays the same; a card
    // that starts wide would otherwise have no icon.
    m_look = choiceCardLook(width());
    applyLook();
}

void ChoiceCard::applyLook()
{
    m_row->setContentsMargins(m_look.padding, m_look.padding, m_look.padding, m_look.padding);
    m_row->setSpacing(0);
    m_gap->changeSize(m_look.gap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not notice changeSize on a spacer it already holds until it is invalidated.
    m_row->invalidate();
    QColor tint = m_setup.accent;
    tint.setAlphaF(0.2f);
    m_iconBox->setStyleSheet(u"#choiceCardIcon { background: %1; border-radius: 12px; }"_s.arg(tint.name(QColor::HexArgb)));
    m_iconBox->setPixmap(materialIconOf(m_setup.icon, m_setup.accent, m_look.iconSize).pixmap(m_look.iconSize, m_look.iconSize));
    m_iconBox->setFixedSize(m_look.iconSize + 2 * m_look.iconPadding, m_look.iconSize + 2 * m_look.iconPadding);
}

void ChoiceCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const ChoiceCardLook next = choiceCardLook(width());
    // Padding stands for the whole look, since the two looks differ in it (16 and 20).
    if (next.padding != m_look.padding) {
        m_look = next;
        applyLook();
    }
}

void ChoiceCard::click()
{
    if (m_setup.onTap)
        m_setup.onTap();
}

void ChoiceCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ChoiceCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Letting the button go outside the card cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_setup.onTap)
        m_setup.onTap();
}

} // namespace quorvane
