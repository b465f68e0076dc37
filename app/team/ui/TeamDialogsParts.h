#pragma once

// What the TeamDialogs files share: their texts and small helpers.

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "team/ui/TeamWidgets.h"

namespace quorvane {

namespace teamDialogsParts {

inline constexpr TextPair kEmailHint{"colleague@company.com", "kolega@firma.bg"};
inline constexpr TextPair kMember{"Member", "Член"};
inline constexpr TextPair kAdmin{"Admin", "Администратор"};
inline constexpr TextPair kAdminInfo{"Admins can invite and manage team members", "Администраторите могат да канят и управляват членове на екипа"};
inline constexpr TextPair kMemberInfo{"Members can view and edit company data", "Членовете могат да преглеждат и редактират данни на компанията"};
inline constexpr TextPair kSend{"Send Invitation", "Изпрати покана"};
inline constexpr TextPair kSent{"Invitation Sent", "Поканата е изпратена"};
inline constexpr TextPair kCreatedFor{"Invitation created for ", "Поканата е създадена за "};
inline constexpr TextPair kShare{"Share this code with the user:", "Споделете този код с потребителя:"};
inline constexpr TextPair kCopy{"Copy code", "Копирай кода"};
inline constexpr TextPair kCopied{"Code copied!", "Кодът е копиран!"};
inline constexpr TextPair kRemoveFromTeam{"Remove from Team", "Премахни от екипа"};

// The short rounded bar at the top of a sheet (40 by 4).
inline QFrame* dragHandle(QWidget* context, QWidget* parent)
{
    auto* handle = new QFrame(parent);
    handle->setObjectName(QStringLiteral("sheetDragHandle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("#sheetDragHandle { background: %1; border-radius: 2px; }")
                              .arg(cssColor(themeOf(context).scheme.outlineVariant)));
    return handle;
}

} // namespace teamDialogsParts

} // namespace quorvane
