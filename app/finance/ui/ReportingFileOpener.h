#pragma once

// The finance screens' way of handing a local file to the system: a refusal of the opener is
// said, never dropped.

#include "core/runtime/TextPair.h"
#include "core/shell/ExternalOpening.h"

#include <QString>

#include <functional>

namespace quorvane {

class SystemOpener;

// Opens the path with `opener` (nothing without one); a refusal goes to `showError` as
// "Error opening document: " and the opener's reason.
std::function<void(QString path)> reportingFileOpener(SystemOpener* opener, Language language,
    std::function<void(const QString& text)> showError);

} // namespace quorvane
