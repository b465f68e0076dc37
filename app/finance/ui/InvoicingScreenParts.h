/*
 * Holds the screen's wording as compile-time text pairs, English first. Calling the AppStrings of
 * a widget with a pair gives the text to show, so no string is built until a label or message
 * needs it.
 */
#pragma once

// What the InvoicingScreen files share: the texts of the screen's two forms.

#include "core/shell/AppStrings.h"

namespace quorvane {

namespace invoicingTexts {
constexpr TextPair search{"Search invoices (truck, city, client, line items, etc.)",
    "Търсене на фактури (камион, град, клиент, артикули и т.н.)"};
constexpr TextPair compactSearch{"Search invoices...", "Търсене на фактури..."};
constexpr TextPair workOrderLinks{"Work-order links", "Връзки с поръчки"};
constexpr TextPair linked{"Linked to work orders", "Свързани с поръчки"};
constexpr TextPair unlinked{"Not linked to work orders", "Без връзка с поръчки"};
constexpr TextPair exportAll{"Export All Invoices", "Експортирай всички фактури"};
constexpr TextPair columnSettings{"Column settings", "Настройки на колоните"};
constexpr TextPair exportAllMessage{"Export all - Not yet implemented", "Експорт на всички - все още не е налично"};
// Filled by two arg() calls whose order matters: %1 takes the rows shown, %2 the total. With 12
// rows left of 340 it reads "Filtered: showing 12 of 340 invoices". Any wording in either language
// must keep both placeholders.
constexpr TextPair filtered{"Filtered: showing %1 of %2 invoices", "Филтрирани: показва %1 от %2 фактури"};
constexpr TextPair noMatchingRows{"No invoices match the current filters", "Няма фактури, отговарящи на филтрите"};
constexpr TextPair noteRowInGrid{"This adapted note row is handled by the note actions in the table, not the invoice menu.",
    "This adapted note row is handled by the note actions in the table, not the invoice menu."};
constexpr TextPair columnSettingsTableOnly{"Column settings are available only in table view",
    "Настройките на колоните са налични само в табличен изглед"};
} // namespace invoicingTexts

} // namespace quorvane
