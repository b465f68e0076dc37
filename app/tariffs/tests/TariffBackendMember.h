#pragma once

// A user of the tariff backend tests, signed in on a client of their own.

#include "core/backend/BackendClient.h"
#include "core/tests/auth/AccountTestBackend.h"

#include <QString>

#include <memory>

namespace quorvane::testing {

struct TariffMember {
    QString id;
    std::unique_ptr<BackendClient> client;
};

// A new `role` of `company` with a profile named "Dispatcher", its address made from `tag`.
inline TariffMember signInTariffMember(AccountSeed& seed, const QString& company, const QString& tag, const QString& role)
{
    TariffMember m;
    m.client = newBackendClient();
    m.id = seed.signInMember(*m.client, company, tag, QStringLiteral("Dispatcher"), role);
    return m;
}

} // namespace quorvane::testing
