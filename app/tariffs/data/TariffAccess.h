#pragma once

// The checks every tariff operation runs: the account it started for is still signed in, the
// member may use the feature, and the configured loading sites are what they claim to be.

#include "core/models/CompanyRecords.h"
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/TariffEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

class BackendClient;

// StateError "account-changed" unless `userId` is the signed-in user (nobody signed in included).
void ensureAccountUnchanged(BackendClient& client, const QString& userId);

// Tariff catalogue, save and import: a member of the tariff company whose role is exactly owner,
// admin or member.
bool canEditTariffs(const std::optional<CompanyMember>& member, const QString& tariffCompanyId);
// Reports and destination discovery: a member of the tariff company who is no driver.
bool isBaumitTariffMember(const std::optional<CompanyMember>& member, const QString& tariffCompanyId);

// Whether an address can be a loading site: latitude and longitude present, finite and in range.
bool hasValidSiteCoordinates(const Address& address);
// StateError "invalid-baumit-loading-site" unless the address names `plant` and has coordinates.
void checkBaumitLoadingSite(const Address& address, BaumitPlant plant);

} // namespace quorvane
