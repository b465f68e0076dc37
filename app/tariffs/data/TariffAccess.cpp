#include "tariffs/data/TariffAccess.h"

#include "core/encryption/AccountScope.h"
#include "core/runtime/AppErrors.h"
#include "tariffs/logic/PlaceNames.h"

#include <cmath>

namespace quorvane {

void ensureAccountUnchanged(BackendClient& client, const QString& userId)
{
    const std::optional<QString> now = signedInUserId(client);
    if (!now || *now != userId)
        throw StateError(QStringLiteral("account-changed"));
}

bool canEditTariffs(const std::optional<CompanyMember>& member, const QString& tariffCompanyId)
{
    if (!member || tariffCompanyId.isEmpty() || member->companyId != tariffCompanyId)
        return false;
    return member->role == u"owner" || member->role == u"admin" || member->role == u"member";
}

bool isBaumitTariffMember(const std::optional<CompanyMember>& member, const QString& tariffCompanyId)
{
    return member && !tariffCompanyId.isEmpty() && member->companyId == tariffCompanyId && member->role != u"driver";
}

bool hasValidSiteCoordinates(const Address& address)
{
    return address.lat && address.lng && std::isfinite(*address.lat) && std::isfinite(*address.lng)
           && std::abs(*address.lat) <= 90 && std::abs(*address.lng) <= 180;
}

void checkBaumitLoadingSite(const Address& address, BaumitPlant plant)
{
    if (plantOfSiteAddress(address.address) != plant || !hasValidSiteCoordinates(address))
        throw StateError(QStringLiteral("invalid-baumit-loading-site"));
}

} // namespace quorvane
