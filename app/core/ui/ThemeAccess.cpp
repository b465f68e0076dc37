#include "core/ui/ThemeAccess.h"

#include "core/ui/MaterialIcons.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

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

void applyTheme(const AppTheme& theme, QWidget* scope)
{
    AppPalette::markScope(scope, theme.isDark());
    scope->setFont(theme.font(TextStyleRole::bodyMedium));
    // The palette after the style sheet: replacing a widget's style sheet gives it back the
    // palette it had when the old sheet was applied, so a palette set before would be lost on
    // every change of theme after the first. (Both themes share one font.)
    scope->setStyleSheet(theme.styleSheet());
    scope->setPalette(theme.qpalette());
}

void applyApplicationTheme(const AppTheme& theme)
{
    QApplication::setPalette(theme.qpalette());
    // The widgets below a theme's scope take the application's palette for their class, not the
    // scope's (a style sheet stops a palette passing down).
    for (const char* indicatorClass : {"QCheckBox", "QRadioButton"})
        QApplication::setPalette(theme.indicatorPalette(), indicatorClass);
    // Both themes share one typeface: a switch of theme leaves it, and every widget's layout, as
    // they are.
    if (const QFont font = theme.font(TextStyleRole::bodyMedium); QApplication::font() != font)
        QApplication::setFont(font);
    // Tooltips keep a palette of their own.
    QToolTip::setPalette(theme.qpalette());
}

void refreshFromScope(QWidget* widget)
{
    if (!widget)
        return;
    // A widget hands the event on to the children it has once its own change handler ran, so a
    // widget that rebuilds what lies under it on a language change is given only the widgets it
    // rebuilt, never ones it deleted. A list of every descendant taken up front would hold those.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(widget, &change);
}

QString cssColor(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

void setStyleSheetIfChanged(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void outlineFrame(QFrame* frame, const QString& objectName, const QColor& border, int radius)
{
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: %3px; }")
                             .arg(objectName, cssColor(border))
                             .arg(radius));
}

QPushButton* variantButton(const QString& objectName, const QString& text, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setUpVariantButton(button, objectName, variant);
    return button;
}

void setUpVariantButton(QPushButton* button, const QString& objectName, const char* variant)
{
    button->setObjectName(objectName);
    button->setProperty("variant", variant);
    button->setCursor(Qt::PointingHandCursor);
    // Enter in a dialog presses its default button, which Qt takes to be the first button that
    // may be one: a Cancel or other secondary button placed first would discard what was typed.
    // Only the filled, primary button of a dialog may be its default.
    if (qstrcmp(variant, "filled") != 0)
        button->setAutoDefault(false);
}

QString toolButtonSizeRules(QSize size, int border)
{
    const QString sizes = QStringLiteral("padding: 0px; min-width: %1px; min-height: %2px;")
                              .arg(size.width() - 2 * border)
                              .arg(size.height() - 2 * border);
    // A sheet that names no border leaves Qt's own frame around the least size wherever the app's
    // sheet does not reach (a window of its own, a page before it joins the window): 2 px more.
    return border == 0 ? QStringLiteral("border: none; ") + sizes : sizes;
}

void fixToolButtonSize(QToolButton* button, QSize size)
{
    button->setFixedSize(size);
    button->setStyleSheet(QStringLiteral("QToolButton { %1 }").arg(toolButtonSizeRules(size)));
}

QToolButton* iconToolButton(const QString& objectName, char16_t glyph, const QColor& color, const QString& tooltip,
                            QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setIcon(materialIconOf(glyph, color, 20));
    return button;
}

} // namespace quorvane
