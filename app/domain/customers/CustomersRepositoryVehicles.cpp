// The truck-trailer-driver combinations that CustomersRepository remembers per customer, and the
// addresses saved from the customers' work orders.

#include "domain/customers/CustomersRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomersRepositoryInternal.h"

#include <stdexcept>

namespace quorvane {

namespace {
const QString kVehicles = QStringLiteral("customer_vehicles");

// An absent value becomes an explicit JSON null rather than a missing key, so its column is still
// part of the row that is sent.
Json textOrNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

// The row's last use as UTC; a row without one counts as never used.
Instant lastUseOf(const Json& row)
{
    const auto parsed = Instant::parseIso(customers_repository_detail::customerText(row, "last_used_at"));
    // The epoch also stands in for a date that cannot be parsed, so any use dated 1970 or later
    // counts as newer than such a row in recordVehicleUse.
    return parsed ? parsed->toUtc() : Instant::fromUtcMicros(0);
}
} // namespace

// The usage count decides the order and the last use only breaks ties: of rows used 5, 2 and 2
// times, the one used 5 times leads and the more recent of the other two follows.
QCoro::Task<QList<CustomerVehicle>> CustomersRepository::loadCustomerVehicles(QString customerId)
{
    auto read = m_client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .order(QStringLiteral("usage_count"), RestOrder::desc())
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    co_return records::listFromJson<CustomerVehicle>(rows);
}

// Sorts by last use alone, so a combination used once yesterday wins over one used fifty times
// last month.
QCoro::Task<std::optional<CustomerVehicle>> CustomersRepository::latestCustomerVehicle(QString customerId)
{
    auto read = m_client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .limit(1)
                    .execute();
    const Json rows = co_await std::move(read);
    // Even with a limit of one the reply is an array. A customer without history gives an empty
    // one, which has to be ruled out before rows[0] is read.
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    co_return records::fromJson<CustomerVehicle>(rows[0]);
}

// Reads the customer's rows in the company, looks for the same truck and trailer plates, and
// either inserts a row with a count of 1 or raises the count of the row found. A missing customer,
// plate or company throws before anything is written.
QCoro::Task<CustomerVehicle> CustomersRepository::recordVehicleUse(VehicleUse use)
{
    const QString customerId = use.customerId.trimmed();
    const QString truckPlate = use.truckPlate.trimmed();
    // The plate is tested in normalized form because that form is the matching key: text that
    // normalizes to nothing is refused even if it is not empty itself.
    if (customerId.isEmpty() || normalizePlateNumber(truckPlate).isEmpty())
        throw std::invalid_argument("A customer and truck plate are required to save carrier history");
    // The queries below go through this local reference, so the coroutine does not read m_client
    // from the repository again after a wait.
    BackendClient& client = m_client;
    auto resolve = resolveCustomerCompanyId(client, use.companyId, customerId);
    const QString company = co_await std::move(resolve);
    if (company.isEmpty())
        throw StateError(QStringLiteral("A company context is required to save carrier vehicle history"));
    const std::optional<QString> trailerPlate = trimToNull(use.trailerPlate);
    // Newest first matters for the search below, which stops at its first match: if several rows
    // carry the same plates, the most recently used one is updated.
    auto read = client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .eq(QStringLiteral("company_id"), company)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    const QString truckKey = normalizePlateNumber(truckPlate);
    // Without a trailer the key comes from an empty text, so a truck driven alone and the same
    // truck with a trailer are kept as separate combinations.
    const QString trailerKey = normalizePlateNumber(trailerPlate.value_or(QString()));
    // Points into rows, which stays in the coroutine's frame unchanged until the end, so the
    // pointer remains valid across the later waits.
    const Json* existing = nullptr;
    if (rows.is_array()) {
        for (const Json& row : rows) {
            // Rows keep the plate as it was entered, only trimmed, so both sides are normalized
            // here instead of being compared in the query. The driver is not part of the match:
            // another driver with the same truck and trailer updates the same row.
            if (normalizePlateNumber(customers_repository_detail::customerText(row, "truck_plate_number")) == truckKey
                && normalizePlateNumber(customers_repository_detail::customerText(row, "trailer_plate_number"))
                    == trailerKey) {
                existing = &row;
                break;
            }
        }
    }
    const Instant usedAt = use.usedAt.toUtc();
    const std::string stamp = usedAt.toIsoUtc().toStdString();
    const std::optional<QString> truckId = trimToNull(use.truckId);
    const std::optional<QString> trailerId = trimToNull(use.trailerId);
    const std::optional<QString> driverId = trimToNull(use.driverId);
    const std::optional<QString> driverName = trimToNull(use.driverName);
    const std::optional<QString> driverPhone = trimToNull(use.driverPhone);
    const std::optional<QString> truckIdentity = trimToNull(use.truckVehicleIdentityId);
    const std::optional<QString> trailerIdentity = trimToNull(use.trailerVehicleIdentityId);
    if (!existing) {
        Json insert;
        insert["customer_id"] = customerId.toStdString();
        insert["company_id"] = company.toStdString();
        insert["truck_id"] = textOrNull(truckId);
        insert["truck_plate_number"] = truckPlate.toStdString();
        insert["trailer_id"] = textOrNull(trailerId);
        insert["trailer_plate_number"] = textOrNull(trailerPlate);
        insert["driver_id"] = textOrNull(driverId);
        insert["driver_name"] = textOrNull(driverName);
        insert["driver_phone"] = textOrNull(driverPhone);
        insert["truck_vehicle_identity_id"] = textOrNull(truckIdentity);
        insert["trailer_vehicle_identity_id"] = textOrNull(trailerIdentity);
        insert["usage_count"] = 1;
        insert["last_used_at"] = stamp;
        // All three dates are the time of the use, not of the saving, so a use recorded late does
        // not look more recent than it was.
        insert["created_at"] = stamp;
        insert["updated_at"] = stamp;
        auto write = client.from(kVehicles).insert(insert).select().single().execute();
        const Json stored = co_await std::move(write);
        co_return records::fromJson<CustomerVehicle>(stored);
    }
    const Json& row = *existing;
    const Instant rowLastUse = lastUseOf(row);
    // Equal times count as newer, so recording the same use again with other details replaces
    // them. A late entry does not: with a last use of 10 May and a count of 4, a use of 8 May
    // raises the count to 5 but leaves the date and the driver alone.
    const bool newer = !(usedAt < rowLastUse);
    // A newer use replaces the stored value even when it brings none, so an omitted driver phone
    // becomes null. An older use writes the stored value back.
    const auto pick = [&](const char* column, const std::optional<QString>& given) {
        return newer ? textOrNull(given) : row.value(column, Json());
    };
    // The truck plate is left out on purpose of matching only: the row keeps its first spelling,
    // whereas the trailer plate takes the spelling of the newer use.
    Json update;
    update["company_id"] = company.toStdString();
    update["truck_id"] = pick("truck_id", truckId);
    update["trailer_id"] = pick("trailer_id", trailerId);
    update["trailer_plate_number"] = pick("trailer_plate_number", trailerPlate);
    update["driver_id"] = pick("driver_id", driverId);
    update["driver_name"] = pick("driver_name", driverName);
    update["driver_phone"] = pick("driver_phone", driverPhone);
    // Unlike the columns above, an identity missing from a newer use does not erase the stored
    // one: the plates matched, so it still belongs to this truck.
    update["truck_vehicle_identity_id"] =
        newer && truckIdentity ? textOrNull(truckIdentity) : row.value("truck_vehicle_identity_id", Json());
    // Three cases: an older use keeps the stored identity, a newer use without a trailer clears
    // it, and a newer use with a trailer takes the given identity or else keeps the stored one.
    if (!newer)
        update["trailer_vehicle_identity_id"] = row.value("trailer_vehicle_identity_id", Json());
    else if (!trailerPlate)
        update["trailer_vehicle_identity_id"] = Json();
    else
        update["trailer_vehicle_identity_id"] =
            trailerIdentity ? textOrNull(trailerIdentity) : row.value("trailer_vehicle_identity_id", Json());
    // A count that is missing, null or not a number is taken as 0, so this use makes it 1.
    const Json count = row.value("usage_count", Json(0));
    update["usage_count"] = (count.is_number() ? count.get<qint64>() : 0) + 1;
    update["last_used_at"] = newer ? stamp : rowLastUse.toIsoUtc().toStdString();
    update["updated_at"] = newer ? Json(stamp) : row.value("updated_at", Json(rowLastUse.toIsoUtc().toStdString()));
    auto write = client.from(kVehicles)
                     .update(update)
                     .eq(QStringLiteral("id"), customers_repository_detail::customerText(row, "id"))
                     .select()
                     .single()
                     .execute();
    const Json stored = co_await std::move(write);
    co_return records::fromJson<CustomerVehicle>(stored);
}

// Searches the combinations of all customers in the current company and returns the most recently
// used one with this truck, whatever its trailer. An unusable plate or an unknown company gives no
// result without reading the vehicles.
QCoro::Task<std::optional<CustomerVehicle>> CustomersRepository::findVehicleByPlate(QString truckPlate)
{
    const QString key = normalizePlateNumber(truckPlate.trimmed());
    if (key.isEmpty())
        co_return std::nullopt;
    BackendClient& client = m_client;
    auto resolve = resolveCurrentCompanyId(client);
    const std::optional<QString> company = co_await std::move(resolve);
    if (!company || company->isEmpty())
        co_return std::nullopt;
    // The plate is not part of the query, since stored spellings differ; the company's rows are
    // all requested and compared in normalized form below.
    auto read = client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("company_id"), *company)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    if (rows.is_array()) {
        for (const Json& row : rows) {
            if (normalizePlateNumber(customers_repository_detail::customerText(row, "truck_plate_number")) == key)
                co_return records::fromJson<CustomerVehicle>(row);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<QList<CustomerSavedAddress>> CustomersRepository::searchSavedAddresses(std::optional<QString> customerId,
                                                                                 QString text,
                                                                                 std::optional<QString> companyId)
{
    RestQuery query = m_client.from(QStringLiteral("customer_saved_addresses"));
    query.select();
    // A customer takes precedence: when both ids are given, the company is not used as a filter.
    const bool forCustomer = customerId && !customerId->isEmpty();
    if (forCustomer)
        query.eq(QStringLiteral("customer_id"), *customerId);
    else if (companyId && !companyId->isEmpty())
        query.eq(QStringLiteral("company_id"), *companyId);
    query.order(QStringLiteral("usage_count"), RestOrder::desc());
    if (!text.isEmpty()) {
        // A case-insensitive "contains" match: "berlin" finds "12 Berlin Road". At most the ten
        // most used matches are returned.
        query.ilike(QStringLiteral("address"), u'%' + likeLiteral(text) + u'%').limit(10);
    } else {
        query.order(QStringLiteral("last_used_at"), RestOrder::desc());
        // Without a search text, a single customer's addresses are requested without a limit,
        // while the wider list stops at 20.
        if (!forCustomer)
            query.limit(20);
    }
    const Json rows = co_await query.execute();
    co_return records::listFromJsonOrNone<CustomerSavedAddress>(rows);
}

} // namespace quorvane
