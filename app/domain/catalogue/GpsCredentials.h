#pragma once

#include "core/models/Record.h"

#include <QString>

namespace quorvane {

// The sign-in of one GPS provider account. The password never appears in the text form, so that
// logs and failure messages cannot leak it.
struct GpsCredentials {
    QUORVANE_RECORD(GpsCredentials,
        (QString) accountId,
        (QString) username,
        (QString) password)

    QString ownTextForm() const
    {
        return QLatin1String("GpsCredentials(accountId: ") + accountId + QLatin1String(", username: ")
            + username + QLatin1String(", password: ****)");
    }
};

} // namespace quorvane
