/*
 * Builds the back arrow button, which passes a click to a callback and redraws its icon and
 * tooltip when the language or palette changes. The helper at the end ties that callback to a
 * router's pop.
 */
#include "core/ui/AppBackButton.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocksParts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QPointer>

namespace quorvane {

AppBackButton::AppBackButton(std::function<void()> onBack, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("route-pop-back-button"));
    setAutoRaise(true);
    restyle();
    connect(this, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        // Calling an empty std::function would throw, so a button without a callback ignores the
        // click.
        if (onBack)
            onBack();
    });
}

void AppBackButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
    QToolButton::changeEvent(event);
}

void AppBackButton::restyle()
{
    setToolTip(AppStrings::of(this)(commonTexts::back));
    setIcon(materialIconOf(materialIcon::arrowBack, themeOf(this).scheme.onSurface, 22));
}

AppBackButton* leadingBackButton(AppRouter* router, QWidget* parent)
{
    if (!router || !router->canPop())
        return nullptr;
    // The button may outlive the router; the guarded pointer then reads null and the click does
    // nothing.
    QPointer<AppRouter> guarded(router);
    return new AppBackButton(
        [guarded] {
            if (guarded)
                guarded->pop();
        },
        parent);
}

} // namespace quorvane
