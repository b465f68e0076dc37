/*
 * Builds the card's widgets once, in the constructor, and from then on only recolours them. The
 * constructor ends with restyle(), and changeEvent() runs it again when the palette changes. The
 * icon, the badge and the small lines are kept as members because restyle() has to reach them; the
 * title and the description get no colour of their own here.
 */
#include "gps/ui/GpsSummaryCard.h"

#include "core/shell/AppTheme.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsSummaryCard::GpsSummaryCard(GpsSummaryCardContent content, QList<QWidget*> actions, QWidget* parent)
    : QFrame(parent), m_content(std::move(content))
{
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(4);

    auto* header = new QHBoxLayout();
    m_icon = new MaterialIconLabel(materialIcon::satellite, 18, this);
    m_icon->setObjectName(u"gpsSummaryIcon"_s);
    header->addWidget(m_icon);
    QLabel* title = plainTextLabel(m_content.title, u"gpsSummaryTitle"_s, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    m_badge = plainTextLabel(m_content.badgeText, u"gpsSummaryBadge"_s, this);
    m_badge->setFont(bold);
    header->addWidget(m_badge);
    column->addLayout(header);

    // A font sized in points reports a pixel size of -1, so each unit is shrunk in its own way: 13
    // px becomes 12 px, 10 pt becomes 9 pt. The pixel size stops at 1, since zero is not a valid
    // one.
    QFont small = font();
    if (small.pixelSize() > 0)
        small.setPixelSize(std::max(1, small.pixelSize() - 1));
    else
        small.setPointSizeF(small.pointSizeF() * 0.9);
    const auto addSmall = [&](const QString& text, const QString& name) {
        QLabel* line = plainTextLabel(text, name, this);
        line->setFont(small);
        line->setWordWrap(true);
        m_smallLines.append(line);
        column->addWidget(line);
    };
    // Detail lines appear only under a description; with a blank one they are dropped and the
    // fallback stands alone.
    if (!m_content.description.trimmed().isEmpty()) {
        QLabel* description = plainTextLabel(m_content.description, u"gpsSummaryDescription"_s, this);
        description->setFont(bold);
        description->setWordWrap(true);
        column->addWidget(description);
        for (const QString& line : std::as_const(m_content.detailLines))
            if (!line.trimmed().isEmpty())
                addSmall(line, u"gpsSummaryDetail"_s);
    } else {
        addSmall(m_content.fallbackText, u"gpsSummaryFallback"_s);
    }

    if (!actions.isEmpty()) {
        auto* row = new QWidget(this);
        row->setObjectName(u"gpsSummaryActions"_s);
        auto* flow = new FlowLayout(row, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        // Reparenting makes the row own the action, so it is deleted along with the card.
        for (QWidget* action : std::as_const(actions)) {
            action->setParent(row);
            flow->addWidget(action);
        }
        column->addWidget(row);
    }
    restyle();
}

void GpsSummaryCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (!m_restyling && event->type() == QEvent::PaletteChange)
        restyle();
}

void GpsSummaryCard::restyle()
{
    // Held over the style sheet calls below, which can raise a PaletteChange of their own.
    m_restyling = true;
    const AppTheme& theme = themeOf(this);
    m_icon->setColor(theme.scheme.primary);
    // The badge takes its colour from the content, not the theme: full strength for the text, 14 %
    // opacity behind it.
    m_badge->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; }"_s
                               .arg(cssColor(m_content.badgeColor), cssColor(withAlpha(m_content.badgeColor, 0.14))));
    const QString muted = u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant));
    for (QLabel* line : std::as_const(m_smallLines))
        line->setStyleSheet(muted);
    m_restyling = false;
}

} // namespace quorvane
