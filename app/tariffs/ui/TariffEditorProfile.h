#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// What one customer's tariff editor has of its own in the frame they share.
struct TariffEditorProfile {
    // The editor's object name, and the prefix of its parts' names ("<prefix>-name", ...).
    QString objectName;
    QString prefix;
    // The name ending of the line under the title.
    QString noteName;
    // The valid-from button's text before its day, and the day picker's title.
    TextPair validFrom;
    // The start of its background tasks' names.
    QString taskPrefix;
};

} // namespace quorvane
