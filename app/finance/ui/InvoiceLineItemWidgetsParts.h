/*
 * Holds the wording of the line item settings and row buttons as constants, with the English text
 * first and the Bulgarian second in each pair. Nothing here picks a language, so code that shows
 * one of these texts has to choose the half that fits the current language.
 */
#pragma once

// What the InvoiceLineItemWidgets files share: their texts and small helpers.

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/ui/InvoiceLineItemWidgets.h"
#include "finance/ui/UnitPriceField.h"
#include "finance/ui/notes/NoteEditorSections.h"

#include <QTextDocument>

namespace quorvane {

namespace lineTexts {
// Being inline constexpr, these can sit in a header included by several source files without
// clashing definitions at link time.
inline constexpr TextPair settingsTitle{"Line item settings", "Настройки на редовете"};
inline constexpr TextPair settingsText{"Currency and unit apply to every line item.",
    "Валутата и мерната единица важат за всички редове."};
inline constexpr TextPair quantityUnit{"Quantity unit", "Мерна единица"};
inline constexpr TextPair noUnit{"No unit", "Без мерна единица"};
inline constexpr TextPair moveUp{"Move item up", "Премести артикула нагоре"};
inline constexpr TextPair moveDown{"Move item down", "Премести артикула надолу"};
inline constexpr TextPair removeItem{"Remove item", "Премахни артикул"};
} // namespace lineTexts

} // namespace quorvane
