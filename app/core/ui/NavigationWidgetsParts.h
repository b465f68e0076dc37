#pragma once

// What the NavigationWidgets files share: their texts and small helpers.

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationState.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace quorvane {

namespace navigationWidgetsParts {

inline QColor dividerColor(const AppTheme& theme)
{
    return theme.scheme.outlineVariant;
}

// Enter and Return press the focused navigation item, as Space does.
class EnterActivates final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isEnabled()) {
                    button->click();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

inline void activateOnEnter(QAbstractButton* button)
{
    static EnterActivates* filter = new EnterActivates(qApp);
    button->installEventFilter(filter);
}

// The items draw no frame of their own; a focused one shows a ring in the theme's primary colour
// (the transparent ring keeps the content still when the focus comes and goes).
inline QString navigationItemStyle(const AppTheme& theme)
{
    return QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 6px; background: transparent; "
                          "text-align: left; }"
                          "QPushButton:focus { border-color: %1; }")
        .arg(cssColor(theme.scheme.primary));
}

} // namespace navigationWidgetsParts

} // namespace quorvane
