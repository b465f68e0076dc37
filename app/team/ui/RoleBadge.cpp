#include "team/ui/RoleBadge.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "team/ui/TeamWidgetsParts.h"

#include <QEvent>

namespace quorvane {

namespace {

using teamWidgetsParts::setSheet;

} // namespace

RoleBadgeColors roleBadgeColors(RoleBadgeKind kind, const ColorScheme& scheme)
{
    // Pale chips under deep text in the light theme; the dark theme turns them round, as its
    // pale chips lit up the dark page.
    const bool dark = scheme.brightness == ThemeBrightness::dark;
    switch (kind) {
    case RoleBadgeKind::owner:
        return dark ? RoleBadgeColors{QColor(0x4E, 0x30, 0x00), QColor(0xFF, 0xB7, 0x4D)}
                    : RoleBadgeColors{QColor(0xFF, 0xEC, 0xB3), QColor(0xFF, 0x6F, 0x00)};
    case RoleBadgeKind::admin:
        return dark ? RoleBadgeColors{QColor(0x0D, 0x2B, 0x4D), QColor(0x90, 0xCA, 0xF9)}
                    : RoleBadgeColors{QColor(0xBB, 0xDE, 0xFB), QColor(0x0D, 0x47, 0xA1)};
    case RoleBadgeKind::driver:
        return dark ? RoleBadgeColors{QColor(0x12, 0x3A, 0x1C), QColor(0xA5, 0xD6, 0xA7)}
                    : RoleBadgeColors{QColor(0xC8, 0xE6, 0xC9), QColor(0x1B, 0x5E, 0x20)};
    case RoleBadgeKind::member:
        break;
    }
    return {scheme.surfaceVariant, scheme.onSurfaceVariant};
}

RoleBadge::RoleBadge(const QString& role, QWidget* parent) : QLabel(parent), m_kind(roleBadgeKind(role))
{
    setObjectName(QStringLiteral("roleBadge"));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
}

void RoleBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
    QLabel::changeEvent(event);
}

void RoleBadge::restyle()
{
    setText(roleBadgeText(m_kind, AppStrings::of(this).language()));
    const auto [back, fore] = roleBadgeColors(m_kind, themeOf(this).scheme);
    setSheet(this, QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 10px; font-weight: 600; }")
                      .arg(cssColor(back), cssColor(fore)));
}

ErrorBanner::ErrorBanner(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setWordWrap(true);
    restyle();
}

void ErrorBanner::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QLabel::changeEvent(event);
}

void ErrorBanner::restyle()
{
    const ColorScheme& scheme = themeOf(this).scheme;
    setSheet(this, QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 12px; }")
                      .arg(cssColor(scheme.errorContainer), cssColor(scheme.onErrorContainer)));
}

} // namespace quorvane
