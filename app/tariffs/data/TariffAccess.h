#pragma once

// The checks every tariff operation runs: the account it started for is still signed in, the
// member may use the feature, and the configured loading sites are what they claim to be.

#include "core/models/CompanyRecords.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/TariffEnums.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class EncryptionService;
class RestQuery;
struct WorkbookDestination;

// StateError "account-changed" unless `userId` is the signed-in user (nobody signed in included).
void ensureAccountUnchanged(BackendClient& client, const QString& userId);
// The account guard, then StateError "encryption-changed" unless the company key of `epoch` is
// still held.
void ensureKeyUnchanged(BackendClient& client, const EncryptionService& encryption, const QString& userId,
    std::int64_t epoch);

// Tariff catalogue, save and import: a member of the tariff company whose role is exactly owner,
// admin or member.
bool canEditTariffs(const std::optional<CompanyMember>& member, const QString& tariffCompanyId);
// Reports and destination discovery: a member of the tariff company who is no driver.
bool isBaumitTariffMember(const std::optional<CompanyMember>& member, const QString& tariffCompanyId);

// The work orders a report of the loading days `start` to `end` reads: those whose first stop falls
// from a month before `start` to the day after `end`, on the dispatch relation (its first-stop day
// is indexed). The first loading never comes before the first stop, and is taken to follow it
// within that month; the day after stands for stop times written in another zone. The report
// keeps the loadings within its days from these; the caller checks the days.
extern const QString kReportWorkOrderRelation;
RestQuery& boundToReportDays(RestQuery& query, QDate start, QDate end);

// Whether an address can be a loading site: latitude and longitude present, finite and in range.
bool hasValidSiteCoordinates(const Address& address);
// StateError "invalid-baumit-loading-site" unless the address names `plant` and has coordinates.
void checkBaumitLoadingSite(const Address& address, BaumitPlant plant);

// The address-book rows of `companyId` that a tariff configuration names (ids left out when none).
QCoro::Task<QList<Address>> loadConfiguredAddresses(BackendClient& client, QString companyId,
    QList<std::optional<QString>> ids);
// The row of `id` among `addresses`; StateError when the configuration names none of them.
const Address& configuredAddress(const QList<Address>& addresses, const std::optional<QString>& id);
// The text of a configuration column, none when null.
std::optional<QString> configuredId(const Json& row, const char* key);
// A report's documents folder; StateError "Unable to get application documents directory" when
// `destination` has none.
QString reportDocumentsFolder(const WorkbookDestination& destination);
// A report's workbook bytes written to `path` through a temporary file renamed over it (StateError
// with the file's error when that fails), then opened where `destination` opens files while
// `userId` is still the signed-in user (StateError "account-changed" when not).
void writeAndOpenReportFile(BackendClient& client, const QString& userId, const QString& path, const QByteArray& bytes,
    const WorkbookDestination& destination);

} // namespace quorvane
