/*
 * Stacks a tappable header over an optional body, with m_expanded as the one state that the arrow
 * and the body follow. A tap goes through setExpanded, the same path that callers use, and ends in
 * expandedChanged. Body and state can be set in either order, because setBody applies the current
 * state to the widget it receives.
 */
#include "fleet/ui/ExpansionTile.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/ui/TapFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

ExpansionTile::ExpansionTile(const QString& objectName, char16_t leadingIcon, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new TapFrame(this);
    m_header->setObjectName(objectName + QStringLiteral("Header"));
    m_header->setMinimumHeight(56);
    // The fixed vertical policy keeps the header at its own height, so spare space goes to the
    // body.
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(16, 8, 16, 8);
    head->setSpacing(16);
    m_leading = new MaterialIconLabel(leadingIcon, 24, m_header);
    head->addWidget(m_leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainTextLabel(m_header);
    m_title->setObjectName(objectName + QStringLiteral("Title"));
    m_subtitle = plainTextLabel(m_header);
    m_subtitle->setObjectName(objectName + QStringLiteral("Subtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    head->addLayout(texts, 1);
    m_arrow = new MaterialIconLabel(materialIcon::expandMore, 24, m_header);
    head->addWidget(m_arrow);
    layout->addWidget(m_header);
    connect(m_header, &TapFrame::tapped, this, [this] { setExpanded(!m_expanded); });
    restyle();
}

void ExpansionTile::setTitle(const QString& title)
{
    m_title->setText(title);
}

void ExpansionTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString ExpansionTile::title() const
{
    return m_title->text();
}

QString ExpansionTile::subtitle() const
{
    return m_subtitle->text();
}

void ExpansionTile::setBody(QWidget* body)
{
    // The old body is deleted once control returns to the event loop, so pass a different widget
    // from the current one. Null just removes the body.
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    if (!m_body)
        return;
    m_body->setParent(this);
    layout()->addWidget(m_body);
    // Changing the parent hides a widget, so its visibility is set last, from the current state.
    m_body->setVisible(m_expanded);
}

void ExpansionTile::setExpanded(bool expanded)
{
    // Setting the present state again does nothing, so expandedChanged reports real changes and a
    // listener may pass the same value back without a loop.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_arrow->setGlyph(expanded ? materialIcon::expandLess : materialIcon::expandMore);
    if (m_body)
        m_body->setVisible(expanded);
    // Emitted last, so listeners already find the new state, arrow and body visibility in place.
    emit expandedChanged(expanded);
}

void ExpansionTile::restyle()
{
    // Colours and fonts are copied into the child widgets here rather than looked up while
    // painting, so they keep the old theme until this runs again.
    const AppTheme& theme = themeOf(this);
    m_leading->setColor(theme.scheme.onSurfaceVariant);
    m_arrow->setColor(theme.scheme.onSurfaceVariant);
    QFont titleFont = theme.font(TextStyleRole::titleMedium);
    m_title->setFont(titleFont);
    m_subtitle->setFont(theme.font(TextStyleRole::bodyMedium));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
}

} // namespace quorvane
