#pragma once

#include "core/backend/ConnectionMonitor.h"
#include "core/runtime/Instant.h"

#include <QString>

namespace quorvane {

class AppStrings;

// What the connection banner shows for one snapshot at one moment, in one language.
struct ConnectionBannerContent {
    enum class Tone { success, primary, error };
    enum class Icon { cloudDone, cloudSync, wifiOff, cloudOff };

    bool visible = false;
    Icon icon = Icon::cloudSync;
    Tone tone = Tone::primary;
    QString title;
    QString message;
    QString countdown;    // empty: no countdown line
    bool showRetry = false;
    bool retryEnabled = false;

    // title + ". " + message: the one accessible label of the card.
    QString accessibleLabel() const { return title + QStringLiteral(". ") + message; }

    static ConnectionBannerContent build(const ConnectionSnapshot& snapshot, Instant now, const AppStrings& strings);
};

// Whole seconds until the scheduled retry, truncated toward zero and limited to 0...999; 0 when
// none is scheduled.
int secondsUntilRetry(const ConnectionSnapshot& snapshot, Instant now);

} // namespace quorvane
