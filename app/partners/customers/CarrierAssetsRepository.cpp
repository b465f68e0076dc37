/*
 * Reads and writes the backend rows of drivers, trailers and trucks kept per customer. The public
 * methods mostly pick a table or backend function and a row type, then hand over to a shared
 * helper. Recording a use takes the longer path: resolve the company, read the customer's rows,
 * look for a match in memory, then insert a first row or update the one found. Trailers and trucks
 * share one recording routine; drivers have their own, with several ways to match and a revision
 * check.
 */
#include "partners/customers/CarrierAssetsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/JsonReader.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomersRepository.h"


namespace quorvane {

namespace {
const QString kDrivers = QStringLiteral("customer_drivers");
const QString kTrailers = QStringLiteral("customer_trailers");
const QString kTrucks = QStringLiteral("customer_trucks");
} // namespace

// The count decides and the time only breaks ties: of rows used 5, 3 and 3 times, the 5 comes
// first, then the 3 with the later use.
template<typename Row>
QCoro::Task<QList<Row>> CarrierAssetsRepository::loadRows(QString table, QString column, QString value)
{
    auto read = m_client.from(table)
                    .select()
                    .eq(column, value)
                    .order(QStringLiteral("usage_count"), RestOrder::desc())
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    co_return records::listFromJsonOrNone<Row>(rows);
}

// The latest use is asked for only when no row is flagged, so a customer with a default costs one
// request and one without costs two.
template<typename Row>
QCoro::Task<std::optional<Row>> CarrierAssetsRepository::loadDefault(QString table, QString customerId)
{
    // This reference lives in the coroutine's frame, so the second read still works if the
    // repository is destroyed during the first wait.
    BackendClient& client = m_client;
    auto flaggedRead = client.from(table)
                           .select()
                           .eq(QStringLiteral("customer_id"), customerId)
                           .eq(QStringLiteral("is_default"), true)
                           .maybeSingle()
                           .execute();
    const Json flagged = co_await std::move(flaggedRead);
    if (flagged.is_object())
        co_return records::fromJson<Row>(flagged);
    auto latestRead = client.from(table)
                          .select()
                          .eq(QStringLiteral("customer_id"), customerId)
                          .order(QStringLiteral("last_used_at"), RestOrder::desc())
                          .limit(1)
                          .execute();
    const Json latest = co_await std::move(latestRead);
    if (!latest.is_array() || latest.empty())
        co_return std::nullopt;
    co_return records::fromJson<Row>(latest[0]);
}

// The matching itself runs in the backend function. p_text and p_limit are the argument names it
// is called with, so neither key can be renamed here alone.
template<typename Row>
QCoro::Task<QList<Row>> CarrierAssetsRepository::searchCompanyRows(QString function, QString text, int limit)
{
    Json arguments = Json::object();
    arguments["p_text"] = text.toStdString();
    arguments["p_limit"] = limit;
    auto call = m_client.rpc(function, std::move(arguments)).execute();
    co_return records::listFromJsonOrNone<Row>(co_await std::move(call));
}

QCoro::Task<void> CarrierAssetsRepository::deleteRow(QString table, QString id)
{
    auto remove = m_client.from(table).remove().eq(QStringLiteral("id"), id).execute();
    co_await std::move(remove);
}

// The clear must finish before the flag is sent, since the backend would refuse a second flagged
// row. Between the two writes no row is flagged, and loadDefault then answers with the row used
// last.
QCoro::Task<void> CarrierAssetsRepository::setDefault(QString table, QString customerId, QString id)
{
    BackendClient& client = m_client;
    auto clear = client.from(table)
                     .update(Json{{"is_default", false}})
                     .eq(QStringLiteral("customer_id"), customerId)
                     .eq(QStringLiteral("is_default"), true)
                     .execute();
    co_await std::move(clear);
    // The customer filter beside the id means that an id belonging to another customer matches no
    // row.
    auto flag = client.from(table)
                    .update(Json{{"is_default", true}})
                    .eq(QStringLiteral("id"), id)
                    .eq(QStringLiteral("customer_id"), customerId)
                    .execute();
    co_await std::move(flag);
}

// Not a coroutine itself: it passes on the helper's task. The row type chosen here must fit the
// table named beside it.
QCoro::Task<QList<CustomerDriver>> CarrierAssetsRepository::loadDrivers(QString customerId)
{
    return loadRows<CustomerDriver>(kDrivers, QStringLiteral("customer_id"), customerId);
}
QCoro::Task<QList<CustomerTrailer>> CarrierAssetsRepository::loadTrailers(QString customerId)
{
    return loadRows<CustomerTrailer>(kTrailers, QStringLiteral("customer_id"), customerId);
}
QCoro::Task<QList<CustomerTruck>> CarrierAssetsRepository::loadTrucks(QString customerId)
{
    return loadRows<CustomerTruck>(kTrucks, QStringLiteral("customer_id"), customerId);
}
QCoro::Task<std::optional<CustomerDriver>> CarrierAssetsRepository::loadDefaultDriver(QString customerId)
{
    return loadDefault<CustomerDriver>(kDrivers, customerId);
}
QCoro::Task<std::optional<CustomerTrailer>> CarrierAssetsRepository::loadDefaultTrailer(QString customerId)
{
    return loadDefault<CustomerTrailer>(kTrailers, customerId);
}
QCoro::Task<std::optional<CustomerTruck>> CarrierAssetsRepository::loadDefaultTruck(QString customerId)
{
    return loadDefault<CustomerTruck>(kTrucks, customerId);
}
QCoro::Task<QList<CustomerDriver>> CarrierAssetsRepository::searchCompanyDrivers(QString text, int limit)
{
    return searchCompanyRows<CustomerDriver>(QStringLiteral("search_company_customer_drivers"), std::move(text), limit);
}
QCoro::Task<QList<CustomerTrailer>> CarrierAssetsRepository::searchCompanyTrailers(QString text, int limit)
{
    return searchCompanyRows<CustomerTrailer>(QStringLiteral("search_company_customer_trailers"), std::move(text), limit);
}
QCoro::Task<QList<CustomerTruck>> CarrierAssetsRepository::searchCompanyTrucks(QString text, int limit)
{
    return searchCompanyRows<CustomerTruck>(QStringLiteral("search_company_customer_trucks"), std::move(text), limit);
}
QCoro::Task<void> CarrierAssetsRepository::deleteDriver(QString id)
{
    return deleteRow(kDrivers, std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::deleteTrailer(QString id)
{
    return deleteRow(kTrailers, std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::deleteTruck(QString id)
{
    return deleteRow(kTrucks, std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::setDefaultDriver(QString customerId, QString id)
{
    return setDefault(kDrivers, std::move(customerId), std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::setDefaultTrailer(QString customerId, QString id)
{
    return setDefault(kTrailers, std::move(customerId), std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::setDefaultTruck(QString customerId, QString id)
{
    return setDefault(kTrucks, std::move(customerId), std::move(id));
}

// --- recordings ----------------------------------------------------------------------------------

namespace {

// An absent value becomes JSON null, so the column is written as null instead of being left out; a
// present but empty text stays an empty string.
Json assetTextOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json();
}

// The row's last use as UTC; a row without one counts as never used.
Instant lastUse(const Json& row)
{
    const auto parsed = JsonReader(row).instant("last_used_at");
    return parsed ? parsed->toUtc() : Instant::fromUtcMicros(0);
}

// Trims the ends and folds inner runs of whitespace into one space: "  John   DOE " becomes "john
// doe".
QString collapsedLowerName(const QString& name)
{
    return name.simplified().toLower();
}

} // namespace

QCoro::Task<std::optional<QString>> CarrierAssetsRepository::customerCompanyId(std::optional<QString> companyId,
    QString customerId)
{
    // The customers repository's own resolution: the given company, the customer's, the user's.
    auto resolve = resolveCustomerCompanyId(m_client, std::move(companyId), std::move(customerId));
    const QString company = co_await std::move(resolve);
    // An empty answer becomes nullopt, which is what the recording methods test before they write
    // a company_id.
    co_return company.isEmpty() ? std::nullopt : std::optional<QString>(company);
}

// The row is looked up in memory and not by a query filter, because plates are stored as typed
// (only trimmed) and have to be compared by their normalized keys. Answers with the row the
// backend returns from the insert or the update.
QCoro::Task<Json> CarrierAssetsRepository::recordPlateUse(QString table, QString customerId, QString plate,
    PlateUse use)
{
    // Both references are taken before the first wait, since client and clock are needed after it
    // and the repository may be gone by then.
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    auto companyTask = customerCompanyId(use.companyId, customerId);
    const std::optional<QString> company = co_await std::move(companyTask);
    if (!company)
        throw std::runtime_error("User company not found");
    plate = plate.trimmed();
    const Instant usedAt = (use.usedAt ? *use.usedAt : clock.now()).toUtc();
    const std::string stamp = usedAt.toIsoUtc().toStdString();
    auto read = client.from(table)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .eq(QStringLiteral("company_id"), *company)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    const QString key = normalizePlateNumber(plate);
    const Json* existing = nullptr;
    // Rows come latest use first, so if several share the key, the most recently used one takes
    // the count. The pointer stays valid across the later wait because rows lives in the
    // coroutine's frame.
    for (const Json& row : rows) {
        if (normalizePlateNumber(JsonReader(row).text("plate_number").value_or(QString())) == key) {
            existing = &row;
            break;
        }
    }
    if (!existing) {
        // The plate is written only on insert: an update keeps the stored spelling, even when the
        // new use spells the same key differently.
        Json insert{{"customer_id", customerId.toStdString()}, {"plate_number", plate.toStdString()}};
        insert[use.idColumn] = assetTextOrNull(use.fleetId);
        for (const auto& [column, value] : use.details)
            insert[column] = assetTextOrNull(value);
        insert["company_id"] = company->toStdString();
        insert["usage_count"] = 1;
        insert["last_used_at"] = stamp;
        insert["created_at"] = stamp;
        insert["updated_at"] = stamp;
        // The backend keeps one row per customer and plate key: a racing first use fails here
        // instead of leaving two rows.
        auto write = client.from(table).insert(insert).select().single().execute();
        co_return co_await std::move(write);
    }
    const Json& row = *existing;
    // An equal time counts as newer. With a stored use at 10:00, one at 10:00 or 11:00 replaces
    // the id and the time, while one at 09:00 raises a count of 4 to 5 and leaves 10:00 in place.
    const bool newer = !(usedAt < lastUse(row));
    Json update;
    // A newer use that carries no id writes null over the stored one; an older use writes the
    // stored value back.
    update[use.idColumn] = newer ? assetTextOrNull(use.fleetId) : row.value(use.idColumn, Json());
    // Unlike the id, a detail that is not given keeps its stored value whatever the time, so a use
    // without a trailer type cannot erase a known one.
    for (const auto& [column, value] : use.details)
        update[column] = value ? assetTextOrNull(value) : row.value(column, Json());
    update["company_id"] = company->toStdString();
    update["usage_count"] = JsonReader(row).integer("usage_count", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0) + 1;
    update["last_used_at"] = newer ? stamp : lastUse(row).toIsoUtc().toStdString();
    // An older use keeps the row's own updated_at; if the row lacks that key, its last use stands
    // in.
    update["updated_at"] = newer ? Json(stamp) : row.value("updated_at", Json(lastUse(row).toIsoUtc().toStdString()));
    auto write = client.from(table)
                     .update(update)
                     .eq(QStringLiteral("id"), JsonReader(row).text("id").value_or(QString()))
                     .select()
                     .single()
                     .execute();
    co_return co_await std::move(write);
}

// The braces fill PlateUse in field order, so reordering that struct changes what is written here.
// Its column names are raw pointers held across waits, which string literals outlive.
QCoro::Task<CustomerTrailer> CarrierAssetsRepository::recordTrailerUse(QString customerId, QString plate,
    std::optional<QString> trailerId, std::optional<Instant> usedAt, std::optional<QString> companyId,
    std::optional<QString> trailerType)
{
    auto write = recordPlateUse(kTrailers, customerId, plate,
        {"trailer_id", trailerId, usedAt, companyId, {{"trailer_type", trailerType}}});
    co_return records::fromJson<CustomerTrailer>(co_await std::move(write));
}

QCoro::Task<CustomerTruck> CarrierAssetsRepository::recordTruckUse(QString customerId, QString plate,
    std::optional<QString> truckId, std::optional<Instant> usedAt, std::optional<QString> companyId,
    std::optional<QString> make, std::optional<QString> model)
{
    auto write = recordPlateUse(kTrucks, customerId, plate,
        {"truck_id", truckId, usedAt, companyId, {{"make", make}, {"model", model}}});
    co_return records::fromJson<CustomerTruck>(co_await std::move(write));
}

// A selected driver is found by row id and must still look as it did on screen. Without one, the
// worker id is tried first, then name with phone, and only this way can a new row be inserted.
QCoro::Task<CustomerDriver> CarrierAssetsRepository::recordDriverUse(QString customerId,
    std::optional<QString> driverId, QString name, std::optional<QString> phone, std::optional<CustomerDriver> selected,
    std::optional<Instant> usedAt, std::optional<QString> companyId)
{
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    auto companyTask = customerCompanyId(companyId, customerId);
    const std::optional<QString> company = co_await std::move(companyTask);
    if (!company)
        throw std::runtime_error("User company not found");
    const Instant at = (usedAt ? *usedAt : clock.now()).toUtc();
    const std::string stamp = at.toIsoUtc().toStdString();
    // Trimmed the same way as the stored phones compared below; otherwise stray blanks would make
    // one driver look like two.
    phone = trimToNull(phone);
    name = name.trimmed();
    if (name.isEmpty())
        throw std::invalid_argument("A driver name is required");
    // The driverId passed must equal the selected driver's own, and both may be absent. A selected
    // driver without a company passes, since only a company that is present can contradict.
    if (selected
        && (selected->customerId != customerId || (selected->companyId && *selected->companyId != *company)
            || selected->driverId != driverId))
        throw StateError("The selected driver does not belong to this carrier");

    RestQuery query = client.from(kDrivers)
                          .select()
                          .eq(QStringLiteral("customer_id"), customerId)
                          .eq(QStringLiteral("company_id"), *company);
    // The id is added to the customer and company filters, so a row since deleted or moved away is
    // not found and ends as a conflict below.
    if (selected)
        query.eq(QStringLiteral("id"), selected->id);
    auto read = query.order(QStringLiteral("last_used_at"), RestOrder::desc()).execute();
    const Json rows = co_await std::move(read);

    const Json* existing = nullptr;
    const auto find = [&](auto&& predicate) {
        for (const Json& row : rows) {
            if (predicate(row))
                return &row;
        }
        // The cast gives both returns one type; with a bare nullptr the lambda's return type could
        // not be deduced.
        return static_cast<const Json*>(nullptr);
    };
    if (selected) {
        existing = find([&](const Json& row) { return JsonReader(row).text("id") == selected->id; });
    } else {
        // Without this guard an absent driverId would equal an absent driver_id, and the latest
        // row without a worker id would be taken for this driver.
        if (driverId)
            existing = find([&](const Json& row) { return JsonReader(row).text("driver_id") == driverId; });
        // Also reached when a worker id was given but no row carries it. A driver first recorded
        // by name and phone is then found again, and a newer use writes the id onto that row. Two
        // absent phones count as equal; a phone on one side only does not match.
        if (!existing) {
            const QString wanted = collapsedLowerName(name);
            existing = find([&](const Json& row) {
                return collapsedLowerName(JsonReader(row).text("name").value_or(QString())) == wanted
                    && trimToNull(JsonReader(row).text("phone")) == phone;
            });
        }
    }
    if (selected) {
        // Accepts the row as the user saw it, or one that already holds the name and phone about
        // to be written. The comparison is exact, unlike the search by name above, so a changed
        // letter case counts as a change.
        const auto matchesSeen = [&](const Json& row) {
            const QString stored = JsonReader(row).text("name").value_or(QString());
            const auto storedPhone = trimToNull(JsonReader(row).text("phone"));
            return (stored == selected->name && storedPhone == trimToNull(selected->phone))
                || (stored == name && storedPhone == phone);
        };
        if (!existing || JsonReader(*existing).text("driver_id") != driverId || !matchesSeen(*existing))
            throw RevisionConflictError();
    }
    // A selected driver without a row has already thrown, so a row deleted meanwhile is reported
    // as a conflict and not created again.
    if (!existing) {
        Json insert{{"customer_id", customerId.toStdString()}, {"name", name.toStdString()},
            {"driver_id", assetTextOrNull(driverId)}, {"phone", assetTextOrNull(phone)}, {"company_id", company->toStdString()},
            {"last_used_at", stamp}, {"usage_count", 1}, {"created_at", stamp}, {"updated_at", stamp}};
        auto write = client.from(kDrivers).insert(insert).select().single().execute();
        co_return records::fromJson<CustomerDriver>(co_await std::move(write));
    }
    const Json& row = *existing;
    // As with plates, an equal time counts as newer. Here an older use keeps the stored name,
    // worker id and phone and only adds to the count.
    const bool newer = !(at < lastUse(row));
    Json update{{"name", newer ? Json(name.toStdString()) : row.value("name", Json())},
        {"driver_id", newer ? assetTextOrNull(driverId) : row.value("driver_id", Json())},
        {"phone", newer ? assetTextOrNull(phone) : row.value("phone", Json())}, {"company_id", company->toStdString()},
        {"last_used_at", newer ? stamp : lastUse(row).toIsoUtc().toStdString()},
        {"updated_at", newer ? Json(stamp) : row.value("updated_at", Json(lastUse(row).toIsoUtc().toStdString()))},
        {"usage_count", JsonReader(row).integer("usage_count", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0) + 1}};
    RestQuery write = client.from(kDrivers)
                          .update(update)
                          .eq(QStringLiteral("id"), JsonReader(row).text("id").value_or(QString()))
                          .eq(QStringLiteral("customer_id"), customerId)
                          .eq(QStringLiteral("company_id"), *company);
    // Only the revision that was read may be replaced.
    if (const auto revision = JsonReader(row).text("updated_at"))
        write.eq(QStringLiteral("updated_at"), *revision);
    else
        write.isNull(QStringLiteral("updated_at"));
    auto run = write.select().execute();
    const Json updated = co_await std::move(run);
    // An empty answer means no row passed all the filters: it was changed, moved or deleted
    // between the read and this write.
    if (!updated.is_array() || updated.empty())
        throw RevisionConflictError();
    co_return records::fromJson<CustomerDriver>(updated[0]);
}

} // namespace quorvane
