#include "fleet/ui/FleetSurfaceTheme.h"

#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QWidget>

namespace quorvane {

FleetSurfaceTheme::FleetSurfaceTheme(QWidget* scope) : QObject(scope), m_scope(scope)
{
    setObjectName(QStringLiteral("fleetSurfaceTheme"));
    m_scope->setAttribute(Qt::WA_StyledBackground, true);
    m_scope->installEventFilter(this);
    restyle();
}

QString FleetSurfaceTheme::styleSheetFor(const QWidget* scope)
{
    const AppTheme& theme = themeOf(scope);
    const AppPalette& palette = theme.palette;
    const QString page = cssColor(palette.neutral50);
    const QString surface = cssColor(theme.isDark() ? palette.neutral100 : theme.scheme.surface);
    const QString border = cssColor(palette.neutral200);
    QColor selected = theme.scheme.primaryContainer;
    selected.setAlphaF(0.45f);
    // Rules here win over the window's for the same widgets, so every state the window's sheet
    // styles (focus, error) is restated.
    return QStringLiteral("#%7 { background: %1; }\n"
                          "QFrame[card=\"true\"] { background: %2; border: 1px solid %3; border-radius: 12px; }\n"
                          "[chip=\"true\"] { background: %2; border: 1px solid %3; border-radius: 6px; font-size: 12px; }\n"
                          "[chip=\"true\"]:checked { background: %4; }\n"
                          "QLineEdit, QComboBox { background: %2; border: 1px solid %3; border-radius: 6px; }\n"
                          "QLineEdit:focus, QComboBox:focus { border: 2px solid %5; }\n"
                          "QLineEdit[error=\"true\"], QComboBox[error=\"true\"] { border: 2px solid %6; }\n"
                          "QFrame[appBar=\"true\"] { background: %1; border: none; }\n")
        .arg(page, surface, border, cssColor(selected), cssColor(theme.scheme.primary), cssColor(theme.scheme.error),
            scope->objectName());
}

void FleetSurfaceTheme::restyle()
{
    // Only a sheet that differs is set: setting one is itself a palette change of the scope.
    setStyleSheetIfChanged(m_scope, styleSheetFor(m_scope));
}

bool FleetSurfaceTheme::eventFilter(QObject* watched, QEvent* event)
{
    // A page joining the window is told as a language change; a switch of theme reaches a page
    // already shown only as a palette change.
    if (watched == m_scope && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        restyle();
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
