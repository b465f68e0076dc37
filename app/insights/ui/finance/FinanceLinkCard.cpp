/*
 * Builds a bordered card of an icon badge, a title, an optional description and an arrow, and runs
 * one callback when it is tapped. The callback also decides the card's state: the constructor
 * disables the card when there is none, and the release handler tests it again before the call.
 * Colours are read from the theme once, during construction, so a card that must follow a new
 * theme has to be built again.
 */
#include "insights/ui/finance/FinanceLinkCard.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/ui/finance/FinanceCardKit.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

namespace quorvane {

FinanceLinkCard::FinanceLinkCard(const QString& objectName, char16_t icon, const QColor& accent, const QString& title,
    const QString& description, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    setObjectName(objectName);
    const AppTheme& theme = themeOf(parent);
    // The style is bound to the object name, so the border and background stay on the card and do
    // not spread to the labels inside it.
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                      .arg(objectName, cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    QFrame* badge = financeCard::tintedBox(objectName + u"Badge"_qs, accent, this);
    QColor tint = accent;
    tint.setAlphaF(0.2);
    // Replaces the box's own style with a 20 % tint of the accent. A 22 px glyph with 9 px on both
    // sides makes 40 px, so a radius of 20 gives a circle.
    badge->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 20px; }").arg(badge->objectName(), cssColor(tint)));
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(9, 9, 9, 9);
    auto* glyph = new MaterialIconLabel(icon, 22, badge);
    glyph->setColor(accent);
    badgeRow->addWidget(glyph);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = plainTextLabel(title, objectName + u"Title"_qs, this);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    texts->addWidget(heading);
    if (!description.isEmpty())
        texts->addWidget(financeCard::mutedLabel(description, objectName + u"Description"_qs, this));
    row->addLayout(texts, 1);
    auto* arrow = new MaterialIconLabel(materialIcon::chevronRight, 22, this);
    arrow->setColor(accent);
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    if (!m_onTap) {
        setEnabled(false);
        setToolTip(AppStrings::of(parent)(navigationTexts::notAvailable));
    }
}

void FinanceLinkCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Releasing outside the card cancels the tap, since Qt sends the release to the widget that
    // was pressed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace quorvane
