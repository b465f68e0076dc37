#include "core/ui/ThemeAccess.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace quorvane {

const AppTheme& themeOf(const QWidget* widget)
{
    static const AppTheme light = buildLightTheme();
    static const AppTheme dark = buildDarkTheme();
    return &AppPalette::of(widget) == &AppPalette::dark() ? dark : light;
}

void refreshFromScope(QWidget* widget)
{
    if (!widget)
        return;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(widget, &change);
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    for (QWidget* child : children) {
        QEvent childChange(QEvent::LanguageChange);
        QCoreApplication::sendEvent(child, &childChange);
    }
}

QString cssColor(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

} // namespace quorvane
