/*
 * Gives the payroll widgets their captions as pairs of English and Bulgarian, from which
 * AppStrings picks one when a label is built.
 */
#pragma once

// What the PayrollWidgets files share: their texts and small helpers.

#include "core/format/DateTimeFormat.h"
#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/ExactMoney.h"
#include "core/util/NumberText.h"
#include "people/payroll/PayrollViews.h"
#include "people/payroll/ui/PayrollWidgets.h"

#include <QProgressBar>

namespace quorvane {

namespace payrollWidgetsTexts {
inline constexpr TextPair allStatuses{"All Statuses", "Всички статуси"};
// Starts with a space because it is joined straight to the count, as in "12 trips".
inline constexpr TextPair trips{" trips", " курса"};
inline constexpr TextPair dropoffs{" dropoffs", " разтоварвания"};
inline constexpr TextPair base{"Base: ", "База: "};
inline constexpr TextPair dayAmount{"Days: ", "Дни: "};
// The sign is part of the caption, and the card shows this row for amounts above zero only.
inline constexpr TextPair bonus{"+Bonus: ", "+Бонус: "};
inline constexpr TextPair deductions{"-Deductions: ", "-Удръжки: "};
inline constexpr TextPair rate{"Rate", "Ставка"};
} // namespace payrollWidgetsTexts

} // namespace quorvane
