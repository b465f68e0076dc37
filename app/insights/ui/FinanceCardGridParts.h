/*
 * Gives the card grid code one place for its English and Bulgarian texts, its drag format and its
 * layout numbers. Everything is an inline constant, so several source files can include the header
 * without duplicate definitions.
 */
#pragma once

// What the FinanceCardGrid files share: their texts and small helpers.

#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/ui/FinanceCardGrid.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>

namespace quorvane {

namespace cardGridTexts {
inline constexpr TextPair dragHandle{"Drag handle to reorder", "Дръжка за пренареждане"};
inline constexpr TextPair switchView{"Switch view", "Смяна на изгледа"};
inline constexpr TextPair cardOptions{"Card options", "Опции на картата"};
inline constexpr TextPair hideCard{"Hide card", "Скрий картата"};
// Both texts begin with a space, so that they read on from a number put in front of them.
inline constexpr TextPair hiddenBanner{" cards are hidden from the dashboard.", " карти са скрити от таблото."};
inline constexpr TextPair restoreAll{"Restore all", "Възстанови всички"};
inline constexpr TextPair allHidden{"All finance cards are hidden. Restore them from the layout menu.",
    "Всички финансови карти са скрити. Възстановете ги от менюто за оформление."};
inline constexpr TextPair dialogTitle{"Finance dashboard layout", "Оформление на финансовото табло"};
inline constexpr TextPair viewMode{"View mode", "Режим на преглед"};
inline constexpr TextPair resetLayout{"Reset layout", "Нулиране на оформлението"};
inline constexpr TextPair customize{"Customize dashboard", "Персонализиране на таблото"};
} // namespace cardGridTexts

namespace financeCardGridParts {

using namespace Qt::StringLiterals;

// Written by financeCardMimeData and looked for by financeCardOfMimeData; sharing the constant
// keeps the two in step, and drags of any other format are not taken for cards.
inline const QString kCardMime = u"application/x-quorvane-finance-card"_s;
inline constexpr int kTwoColumnsFrom = 920;
inline constexpr int kGap = 16;

} // namespace financeCardGridParts

} // namespace quorvane
