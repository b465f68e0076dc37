/*
 * Reads and writes the address book and the record of which customer used an entry on which work
 * order. Methods build a query on the backend client, await it and turn the JSON answer into
 * Address or AddressCustomerUsage values; address lists go through readList. Inserts and updates
 * ask for the written row back, so callers get what the backend stored. upsertStopAddress and
 * recordAddressCustomerUsage look for a matching row first and then insert or update, which makes
 * the order of their two requests essential.
 */
#include "partners/api/AddressRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/Clock.h"

namespace quorvane {

namespace {

const QString kAddresses = QStringLiteral("addresses");
const QString kUsages = QStringLiteral("address_customer_usages");
// A usage's own columns, plus the customer's name and the entry's address and company reached
// through the two id columns. Reads and writes share it, so a usage just written has the same
// shape as a listed one.
const QString kUsageColumns =
    QStringLiteral("*,customers:customer_id(name),addresses:address_id(address,company_name)");

// An absent text and an empty one both become null, so a reader of the row can't tell them apart.
Json textOrNull(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? Json(text->toStdString()) : Json(nullptr);
}

// Only an absent value becomes null; a coordinate of 0.0 is kept as a number.
Json realOrNull(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// The editable columns, empty texts as null.
void writeEditable(Json& row, const Address& a)
{
    // These two texts are not optional: unlike the columns that go through textOrNull, an empty
    // one is sent as "" here.
    row["company_name"] = a.companyName.toStdString();
    row["preferred_loading_time"] = textOrNull(a.preferredLoadingTime);
    row["preferred_loading_time_type"] = textOrNull(a.preferredLoadingTimeType);
    row["preferred_loading_slot_end_time"] = textOrNull(a.preferredLoadingSlotEndTime);
    row["address"] = a.address.toStdString();
    row["lat"] = realOrNull(a.lat);
    row["lng"] = realOrNull(a.lng);
    row["place_id"] = textOrNull(a.placeId);
    row["last_used_comment"] = textOrNull(a.lastUsedComment);
}

} // namespace

// Takes the query by value, so that it lives in this coroutine's frame until the answer is there,
// even when the caller's variable is gone.
QCoro::Task<QList<Address>> AddressRepository::readList(RestQuery query)
{
    const Json rows = co_await query.execute();
    co_return records::listFromJsonOrNone<Address>(rows);
}

QCoro::Task<QList<Address>> AddressRepository::fetchAddressesWithUsage(int limit)
{
    Json arguments = Json::object();
    arguments["p_limit"] = limit;
    RestQuery call = m_client.rpc(QStringLiteral("get_addresses_with_usage_count"), std::move(arguments));
    co_return co_await readList(std::move(call));
}

// Only a truly empty text falls back to the plain list. A text of spaces is sent to the search
// function as it is.
QCoro::Task<QList<Address>> AddressRepository::searchAddressBook(QString text, int limit)
{
    if (text.isEmpty()) {
        QCoro::Task<QList<Address>> listing = fetchAddressesWithUsage(limit);
        co_return co_await std::move(listing);
    }
    Json arguments = Json::object();
    arguments["p_text"] = text.toStdString();
    arguments["p_limit"] = limit;
    RestQuery call = m_client.rpc(QStringLiteral("search_addresses_with_usage_count"), std::move(arguments));
    co_return co_await readList(std::move(call));
}

QCoro::Task<std::optional<Address>> AddressRepository::getAddressById(QString id)
{
    RestQuery query = m_client.from(kAddresses);
    query.select().eq(QStringLiteral("id"), id).maybeSingle();
    const Json row = co_await query.execute();
    // No row with this id is an ordinary result, not an error.
    if (row.is_null())
        co_return std::nullopt;
    co_return records::fromJson<Address>(row);
}

QCoro::Task<std::optional<QString>> AddressRepository::currentCompanyId()
{
    co_return co_await resolveCurrentCompanyId(m_client);
}

// Inserts a new entry and returns the stored row. No id is sent: entry.id is ignored, and the
// caller takes the id from the result.
QCoro::Task<Address> AddressRepository::createAddress(Address entry)
{
    // Both references are taken before the first suspension, so the lines after it work from the
    // frame and don't read members of this object again.
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    std::optional<QString> company = entry.companyId;
    // A company given by the caller wins; the lookup costs a request and runs only when there is
    // none. If the lookup finds none either, company_id is stored as null.
    if (!company || company->isEmpty())
        company = co_await currentCompanyId();
    // One reading of the clock serves all three time columns, so a new row has equal last_used_at,
    // created_at and updated_at.
    const QString now = clock.now().toIsoUtc();
    Json row = Json::object();
    row["company_id"] = textOrNull(company);
    writeEditable(row, entry);
    row["usage_count"] = 1;
    row["last_used_at"] = now.toStdString();
    row["created_at"] = now.toStdString();
    row["updated_at"] = now.toStdString();
    RestQuery query = client.from(kAddresses);
    query.insert(std::move(row)).select().single();
    co_return records::fromJson<Address>(co_await query.execute());
}

// Overwrites the editable columns, so an optional field left empty in the entry clears its column.
// company_id, usage_count, last_used_at and created_at are not sent: editing an entry does not
// count as using it.
QCoro::Task<Address> AddressRepository::updateAddress(Address entry)
{
    Json values = Json::object();
    writeEditable(values, entry);
    values["updated_at"] = m_clock.now().toIsoUtc().toStdString();
    RestQuery query = m_client.from(kAddresses);
    query.update(std::move(values)).eq(QStringLiteral("id"), entry.id).select().single();
    co_return records::fromJson<Address>(co_await query.execute());
}

QCoro::Task<void> AddressRepository::deleteAddress(QString id)
{
    RestQuery query = m_client.from(kAddresses);
    query.remove().eq(QStringLiteral("id"), id);
    co_await query.execute();
}

// Finds entries whose column contains the text, in either letter case, most used first and then
// most recently used. With a limit of 10 and twelve matches, the two least used are dropped, so
// the order decides what the user sees and not just where.
QCoro::Task<QList<Address>> AddressRepository::searchColumn(QString column, QString text, int limit)
{
    RestQuery query = m_client.from(kAddresses);
    query.select()
        .ilike(column, u'%' + likeLiteral(text) + u'%')
        .order(QStringLiteral("usage_count"), RestOrder::desc())
        .order(QStringLiteral("last_used_at"), RestOrder::desc())
        // Equals in one order, so that the same entries make the cut each time.
        .order(QStringLiteral("company_name"))
        .order(QStringLiteral("address"))
        .order(QStringLiteral("id"))
        .limit(limit);
    co_return co_await readList(std::move(query));
}

QCoro::Task<QList<Address>> AddressRepository::searchByCompanyName(QString text)
{
    // Hands on the task of searchColumn without being a coroutine itself. That works because the
    // texts are moved into searchColumn's own parameters, and nothing here has to outlive the
    // return.
    return searchColumn(QStringLiteral("company_name"), std::move(text), 10);
}

QCoro::Task<QList<Address>> AddressRepository::searchByAddressText(QString text)
{
    return searchColumn(QStringLiteral("address"), std::move(text), 20);
}

// Matches the whole name exactly, unlike searchByCompanyName, and sets no limit. The most recently
// used entry comes first.
QCoro::Task<QList<Address>> AddressRepository::findByCompanyName(QString name)
{
    RestQuery query = m_client.from(kAddresses);
    query.select().eq(QStringLiteral("company_name"), name).order(QStringLiteral("last_used_at"), RestOrder::desc());
    co_return co_await readList(std::move(query));
}

// Learns the place of a work-order stop: the entry with the same company name and address is
// refreshed, or a new one is made when there is none. Both texts must match exactly, so another
// spelling gives a second entry.
QCoro::Task<Address> AddressRepository::upsertStopAddress(StopAddress stop)
{
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    RestQuery match = client.from(kAddresses);
    // Several entries may share name and address. Taking the oldest, with the id to settle equal
    // times, refreshes the same one on each call.
    match.select()
        .eq(QStringLiteral("company_name"), stop.companyName)
        .eq(QStringLiteral("address"), stop.address)
        .order(QStringLiteral("created_at"))
        .order(QStringLiteral("id"))
        .limit(1);
    const QList<Address> found = co_await readList(std::move(match));
    const QString now = clock.now().toIsoUtc();
    if (found.isEmpty()) {
        Json row = Json::object();
        // The company as currentCompanyId reads it, through the frame's client.
        row["company_id"] = textOrNull(co_await resolveCurrentCompanyId(client));
        row["company_name"] = stop.companyName.toStdString();
        row["address"] = stop.address.toStdString();
        row["lat"] = realOrNull(stop.lat);
        row["lng"] = realOrNull(stop.lng);
        row["preferred_loading_time"] = textOrNull(stop.preferredTime);
        row["preferred_loading_time_type"] = textOrNull(stop.preferredTimeType);
        row["preferred_loading_slot_end_time"] = textOrNull(stop.slotEndTime);
        // A stop brings neither a place id nor a comment, so a learnt entry starts without them.
        // The update further down leaves both columns out and so keeps what a user entered.
        row["place_id"] = nullptr;
        row["last_used_comment"] = nullptr;
        row["usage_count"] = 1;
        row["last_used_at"] = now.toStdString();
        row["created_at"] = now.toStdString();
        row["updated_at"] = now.toStdString();
        RestQuery insert = client.from(kAddresses);
        insert.insert(std::move(row)).select().single();
        co_return records::fromJson<Address>(co_await insert.execute());
    }
    Json values = Json::object();
    values["last_used_at"] = now.toStdString();
    values["updated_at"] = now.toStdString();
    // A stop without coordinates must not erase known ones, so each is sent only when present. The
    // preferred times below are different: they follow the latest stop, and an absent one is
    // written as null.
    if (stop.lat)
        values["lat"] = *stop.lat;
    if (stop.lng)
        values["lng"] = *stop.lng;
    values["preferred_loading_time"] = textOrNull(stop.preferredTime);
    values["preferred_loading_time_type"] = textOrNull(stop.preferredTimeType);
    values["preferred_loading_slot_end_time"] = textOrNull(stop.slotEndTime);
    RestQuery update = client.from(kAddresses);
    update.update(std::move(values)).eq(QStringLiteral("id"), found.first().id).select().single();
    co_return records::fromJson<Address>(co_await update.execute());
}

// Keeps one row for each combination of entry, customer, activity and work order. Saving the same
// work order again finds that row and only moves its last_used_at.
QCoro::Task<AddressCustomerUsage> AddressRepository::recordAddressCustomerUsage(QString activityType, QString addressId,
                                                                                QString customerId, QString tripId)
{
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    RestQuery lookup = client.from(kUsages);
    // Only the id is needed: it tells whether the row exists and which one to update.
    lookup.select(QStringLiteral("id"))
        .eq(QStringLiteral("address_id"), addressId)
        .eq(QStringLiteral("customer_id"), customerId)
        .eq(QStringLiteral("activity_type"), activityType)
        .eq(QStringLiteral("trip_id"), tripId)
        .maybeSingle();
    const Json existing = co_await lookup.execute();
    const QString now = clock.now().toIsoUtc();
    RestQuery write = client.from(kUsages);
    if (existing.is_null()) {
        Json row = Json::object();
        row["address_id"] = addressId.toStdString();
        row["customer_id"] = customerId.toStdString();
        row["activity_type"] = activityType.toStdString();
        row["trip_id"] = tripId.toStdString();
        row["usage_count"] = 1;
        row["last_used_at"] = now.toStdString();
        row["created_at"] = now.toStdString();
        write.insert(std::move(row)).select(kUsageColumns).single();
    } else {
        // usage_count is left out on purpose of the key: the row already stands for this work
        // order, so a second save sends no new count.
        Json values = Json::object();
        values["last_used_at"] = now.toStdString();
        write.update(std::move(values))
            .eq(QStringLiteral("id"), QString::fromStdString(existing["id"].get<std::string>()))
            .select(kUsageColumns)
            .single();
    }
    co_return records::fromJson<AddressCustomerUsage>(co_await write.execute());
}

QCoro::Task<QList<AddressCustomerUsage>> AddressRepository::fetchCustomerUsages(QString addressId)
{
    return fetchUsagesOf(QStringLiteral("address_id"), std::move(addressId));
}

QCoro::Task<QList<AddressCustomerUsage>> AddressRepository::fetchUsagesOfCustomer(QString customerId)
{
    return fetchUsagesOf(QStringLiteral("customer_id"), std::move(customerId));
}

// Shared read behind both usage lists. The column name goes into the query unchanged, so it must
// be a column of the usage table; the callers pass fixed names.
QCoro::Task<QList<AddressCustomerUsage>> AddressRepository::fetchUsagesOf(QString column, QString value)
{
    RestQuery query = m_client.from(kUsages);
    query.select(kUsageColumns)
        .eq(column, value)
        .order(QStringLiteral("usage_count"), RestOrder::desc())
        .order(QStringLiteral("last_used_at"), RestOrder::desc());
    const Json rows = co_await query.execute();
    co_return records::listFromJsonOrNone<AddressCustomerUsage>(rows);
}

} // namespace quorvane
