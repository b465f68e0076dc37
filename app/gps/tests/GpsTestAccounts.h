#pragma once

// GPS accounts as the GPS tests make them: switched on, with the names each test gives.

#include "domain/catalogue/GpsRecords.h"

#include <QString>

namespace quorvane::testing {

inline GpsAccount enabledGpsAccount(const QString& id, GpsProvider provider, const QString& username = {},
    const QString& label = {})
{
    GpsAccount account;
    account.id = id;
    account.provider = provider;
    account.username = username;
    account.label = label;
    account.isEnabled = true;
    return account;
}

} // namespace quorvane::testing
