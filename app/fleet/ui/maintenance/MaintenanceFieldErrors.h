#pragma once

// The message under a field of the maintenance and fleet operation dialogs (the line itself is
// core's errorTextLine).

#include "core/runtime/TextPair.h"

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace quorvane {

// Shows the message in the language, or hides the line when there is none.
void showMaintenanceFieldError(QLabel* label, const std::optional<TextPair>& error, Language language);

} // namespace quorvane
