#include "domain/catalogue/AddressRecords.h"

#include "core/models/RecordJson.h"

namespace quorvane {

namespace {
using Json = nlohmann::ordered_json;

template <typename T>
void readField(const Json& row, const char* key, T& out)
{
    const auto it = row.find(key);
    try {
        if (it == row.end())
            records::valueFromJson(Json(nullptr), out);
        else
            records::valueFromJson(*it, out);
    } catch (const records::RecordJsonException& e) {
        throw e.within(key);
    }
}

template <typename T>
void readRequired(const Json& row, const char* key, T& out)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        throw records::RecordJsonException(key, it == row.end() ? "is missing" : "is null");
    readField(row, key, out);
}

// A text of an embedded object, none when the object or the key is missing.
std::optional<QString> embeddedText(const Json& row, const char* object, const char* key)
{
    const auto it = row.find(object);
    if (it == row.end() || !it->is_object())
        return std::nullopt;
    std::optional<QString> out;
    try {
        readField(*it, key, out);
    } catch (const records::RecordJsonException& e) {
        throw e.within(object);
    }
    return out;
}
} // namespace

AddressCustomerUsage AddressCustomerUsage::fromJson(const Json& row)
{
    if (!row.is_object())
        throw records::RecordJsonException({}, std::string("expected an object, found ") + row.type_name());
    AddressCustomerUsage u;
    readRequired(row, "id", u.id);
    readRequired(row, "address_id", u.addressId);
    readRequired(row, "customer_id", u.customerId);
    readRequired(row, "activity_type", u.activityType);
    readField(row, "trip_id", u.tripId);
    std::optional<qint64> usageCount;
    readField(row, "usage_count", usageCount);
    u.usageCount = usageCount.value_or(1);
    readRequired(row, "last_used_at", u.lastUsedAt);
    readRequired(row, "created_at", u.createdAt);
    u.customerName = embeddedText(row, "customers", "name");
    u.addressText = embeddedText(row, "addresses", "address");
    u.addressCompanyName = embeddedText(row, "addresses", "company_name");
    return u;
}

Json AddressCustomerUsage::toJson() const
{
    return Json{
        {"id", records::valueToJson(id)},
        {"address_id", records::valueToJson(addressId)},
        {"customer_id", records::valueToJson(customerId)},
        {"activity_type", records::valueToJson(activityType)},
        {"trip_id", records::valueToJson(tripId)},
        {"usage_count", records::valueToJson(usageCount)},
        {"last_used_at", records::valueToJson(lastUsedAt)},
        {"created_at", records::valueToJson(createdAt)},
    };
}

QString Address::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("companyName", companyName)
        .add("address", address)
        .add("preferredLoadingTime", preferredLoadingTime)
        .add("usageCount", usageCount)
        .finish();
}

QString AddressCustomerUsage::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("addressId", addressId)
        .add("customerId", customerId)
        .add("activityType", activityType)
        .add("usageCount", usageCount)
        .finish();
}

QString CustomerSavedAddress::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("address", address)
        .add("companyName", locationCompanyName)
        .add("usageCount", usageCount)
        .finish();
}

} // namespace quorvane
