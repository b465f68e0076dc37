#pragma once

// What the geofencing integrations dialog shares with its login and link editors.

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"

#include <QString>
#include <QWidget>

namespace quorvane::geofencingParts {

inline constexpr TextPair linkTruck{"Link Truck", "Свържи камион"};

// "Error: " and `text` in the message host of `context`.
inline void showError(QWidget* context, const QString& text)
{
    if (MessageHost* host = MessageHost::of(context))
        host->showMessage(AppStrings::of(context)(commonTexts::errorPrefix) + text, MessageHost::Tone::error);
}

} // namespace quorvane::geofencingParts
