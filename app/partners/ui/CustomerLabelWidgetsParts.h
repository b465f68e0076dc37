/*
 * Holds the label texts as English and Bulgarian pairs, and two inline helpers that only compute
 * and keep no state: one turns a label's stored colour into a QColor with a chosen opacity, the
 * other drops a label from a list by its id.
 */
#pragma once

// What the CustomerLabelWidgets files share: their texts and small helpers.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/customers/CustomerLabelColors.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/LayoutClearing.h"

namespace quorvane {

namespace customerLabelWidgetsTexts {
inline constexpr TextPair labels{"Labels", "Етикети"};
inline constexpr TextPair addLabel{"Add Label", "Добави етикет"};
inline constexpr TextPair selectLabels{"Select Labels", "Избор на етикети"};
inline constexpr TextPair createNew{"Create New Label", "Създай нов етикет"};
inline constexpr TextPair createTitle{"Create Label", "Създай етикет"};
inline constexpr TextPair labelName{"Label Name", "Име на етикет"};
inline constexpr TextPair color{"Color", "Цвят"};
inline constexpr TextPair created{"Label created successfully", "Етикетът е създаден успешно"};
} // namespace customerLabelWidgetsTexts

namespace customerLabelWidgetsParts {

// `alpha` runs from 0 to 255 and scales the opacity the label's colour already has instead of
// replacing it. With 128, an opaque colour gets 128 * 255 / 255 = 128, and one stored at 128 gets
// 128 * 128 / 255 = 64.
inline QColor labelColor(const CustomerLabel& label, int alpha = 255)
{
    QColor color = QColor::fromRgba(parseLabelColor(label.color));
    color.setAlpha(alpha * color.alpha() / 255);
    return color;
}

// The list is taken by value, so the caller's own list stays as it was. An id that is not in it
// gives back an equal list.
inline QList<CustomerLabel> without(QList<CustomerLabel> labels, const QString& id)
{
    labels.removeIf([&](const CustomerLabel& l) { return l.id == id; });
    return labels;
}

} // namespace customerLabelWidgetsParts

} // namespace quorvane
