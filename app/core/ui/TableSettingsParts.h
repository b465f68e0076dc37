#pragma once

// What the TableSettings files share: their texts and small helpers.

#include "core/backend/SharedFlight.h"
#include "core/runtime/BackgroundTask.h"
#include "core/ui/TableSettings.h"
#include "core/util/TableZoomGesture.h"

#include <cmath>
#include <stdexcept>
#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace tableSettingsParts {

inline std::optional<QStringList> tableSettingsTextList(const QString& stored)
{
    return decodeTableSettingsTextList(stored);
}

inline QString tableSettingsListText(const QStringList& texts)
{
    return encodeTableSettingsTextList(texts);
}

} // namespace tableSettingsParts

} // namespace quorvane
