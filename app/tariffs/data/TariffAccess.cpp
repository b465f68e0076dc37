/*
 * Holds the checks and small steps that tariff operations share: whether the account and key are
 * still those an operation began with, who may use a feature, and whether a configured address is
 * the plant it stands for. The account and key checks hold only for the moment of the call, so an
 * operation repeats them after a wait with the user id and epoch it took at its start. The rest
 * reads configured addresses, bounds a report query to its days and writes the finished workbook.
 */
#include "tariffs/data/TariffAccess.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "tariffs/logic/PlaceNames.h"

#include <QSaveFile>

#include <cmath>

namespace quorvane {

void ensureAccountUnchanged(BackendClient& client, const QString& userId)
{
    const std::optional<QString> now = signedInUserId(client);
    if (!now || *now != userId)
        throw StateError(QStringLiteral("account-changed"));
}

void ensureKeyUnchanged(BackendClient& client, const EncryptionService& encryption, const QString& userId,
    std::int64_t epoch)
{
    ensureAccountUnchanged(client, userId);
    // Holding a key is not enough: one with another epoch fails as well.
    if (!encryption.hasKey() || encryption.keyEpoch() != epoch)
        throw StateError(QStringLiteral("encryption-changed"));
}

const QString kReportWorkOrderRelation = QStringLiteral("trips_dispatch");

RestQuery& boundToReportDays(RestQuery& query, QDate start, QDate end)
{
    // Both bounds are included: a report of 1 to 31 May selects first-stop days from 31 March to 1
    // June.
    return query.gte(QStringLiteral("dispatch_start_day"), start.addDays(-31).toString(Qt::ISODate))
        .lte(QStringLiteral("dispatch_start_day"), end.addDays(1).toString(Qt::ISODate));
}

bool canEditTariffs(const std::optional<CompanyMember>& member, const QString& tariffCompanyId)
{
    // Without the test for an empty id, a member with an empty company id would match an unset
    // tariff company.
    if (!member || tariffCompanyId.isEmpty() || member->companyId != tariffCompanyId)
        return false;
    return member->role == u"owner" || member->role == u"admin" || member->role == u"member";
}

bool isBaumitTariffMember(const std::optional<CompanyMember>& member, const QString& tariffCompanyId)
{
    // Wider than canEditTariffs(): a role that is none of owner, admin, member or driver passes
    // here and fails there.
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

QCoro::Task<QList<Address>> loadConfiguredAddresses(BackendClient& client, QString companyId, QList<std::optional<QString>> ids)
{
    QList<RestValue> wanted;
    for (const std::optional<QString>& id : ids) {
        if (id)
            wanted.append(*id);
    }
    QList<Address> addresses;
    // Without ids there is nothing to ask, so no query is sent. An id without a row raises no
    // error here; configuredAddress() throws for it later.
    if (wanted.isEmpty())
        co_return addresses;
    const Json rows = co_await client.from(QStringLiteral("addresses"))
                          .select()
                          .eq(QStringLiteral("company_id"), companyId)
                          .in(QStringLiteral("id"), wanted)
                          .execute();
    co_return records::listFromJson<Address>(rows);
}

// The result refers into `addresses`, so that list must outlive its use. A missing id matches no
// row and ends in the same error as an unknown one.
const Address& configuredAddress(const QList<Address>& addresses, const std::optional<QString>& id)
{
    for (const Address& address : addresses) {
        if (id && address.id == *id)
            return address;
    }
    throw StateError(QStringLiteral("The configured loading site is not among the company's addresses"));
}

std::optional<QString> configuredId(const Json& row, const char* key)
{
    const auto found = row.find(key);
    // A column absent from the row counts as null.
    if (found == row.end() || found->is_null())
        return std::nullopt;
    return QString::fromStdString(detail::jsonText(*found));
}

QString reportDocumentsFolder(const WorkbookDestination& destination)
{
    const QString folder = destination.documentsFolder ? destination.documentsFolder() : QString();
    if (folder.isEmpty())
        throw StateError(QStringLiteral("Unable to get application documents directory"));
    return folder;
}

void writeAndOpenReportFile(BackendClient& client, const QString& userId, const QString& path, const QByteArray& bytes,
    const WorkbookDestination& destination)
{
    QSaveFile file(path);
    // Until commit() succeeds an existing file at `path` stays as it was, so a short or failed
    // write does not damage an earlier report.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StateError(file.errorString());
    // Checked after the write: when the account has changed, the file stays on disk but is not
    // opened.
    ensureAccountUnchanged(client, userId);
    if (destination.openFile)
        destination.openFile(path);
}

} // namespace quorvane
