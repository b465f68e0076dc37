#pragma once

// Two companies on the real local backend for the GPS area's backend tests: A with an owner, a
// member and a driver signed in, B with an owner. `companyTag` names the companies ("<tag> A"),
// `userTag` the users' addresses ("<tag>-owner").

#include "core/backend/BackendClient.h"
#include "core/tests/auth/AccountTestBackend.h"

#include <QString>

#include <memory>

namespace quorvane::testing {

struct GpsTwoCompanies {
    GpsTwoCompanies(const QString& companyTag, const QString& userTag)
        : companyA(seed.createCompany(companyTag + QStringLiteral(" A"))),
          companyB(seed.createCompany(companyTag + QStringLiteral(" B")))
    {
        ownerId = seed.signInMember(*owner, companyA, userTag + QStringLiteral("-owner"));
        memberId = seed.signInMember(*member, companyA, userTag + QStringLiteral("-member"), QStringLiteral("Member"),
            QStringLiteral("member"));
        driverId = seed.signInMember(*driver, companyA, userTag + QStringLiteral("-driver"), QStringLiteral("Driver"),
            QStringLiteral("driver"));
        ownerBId = seed.signInMember(*ownerB, companyB, userTag + QStringLiteral("-owner-b"));
    }

    // A truck of `company`; returns its id.
    QString truck(const QString& company, const QString& plate)
    {
        return *seed.value(QStringLiteral("insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, $2, 'truck') "
                                          "returning id::text"),
            nlohmann::json::array({company.toStdString(), plate.toStdString()}));
    }

    AccountSeed seed;
    QString companyA;
    QString companyB;
    std::unique_ptr<BackendClient> owner = newBackendClient();
    std::unique_ptr<BackendClient> member = newBackendClient();
    std::unique_ptr<BackendClient> driver = newBackendClient();
    std::unique_ptr<BackendClient> ownerB = newBackendClient();
    QString ownerId;
    QString memberId;
    QString driverId;
    QString ownerBId;
};

} // namespace quorvane::testing
