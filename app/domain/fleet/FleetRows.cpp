#include "domain/fleet/FleetRows.h"

#include "core/models/RecordJson.h"

#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace quorvane {

namespace {

void truncateNumbers(Json& row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = row.find(key);
        if (it != row.end() && it->is_number_float() && std::isfinite(it->get<double>()))
            *it = static_cast<std::int64_t>(std::trunc(it->get<double>()));
    }
}

void defaultIfAbsent(Json& row, const char* key, Json value)
{
    if (const auto it = row.find(key); it == row.end() || it->is_null())
        row[key] = std::move(value);
}

template<DomainEnum E>
QString supportedValues()
{
    QStringList values;
    for (const auto& member : EnumSpec<E>::members)
        values.append(QString::fromUtf8(member.stored.data(), qsizetype(member.stored.size())));
    return values.join(u", ");
}

template<DomainEnum E>
void requireStoredValue(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return;
    const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    if (!it->is_string() || !enumFromStored<E>(text))
        throw std::invalid_argument(
            (u'`' + text + QStringLiteral("` is not one of the supported values: ") + supportedValues<E>()).toStdString());
}

// Unknown kinds of service are custom ones; a missing kind cannot be read.
void normalizeMaintenanceType(Json& row)
{
    const auto it = row.find("maintenance_type");
    if (it == row.end() || it->is_null())
        throw std::invalid_argument(
            (QStringLiteral("A value must be provided. Supported values: ") + supportedValues<MaintenanceType>()).toStdString());
    if (!it->is_string() || !enumFromStored<MaintenanceType>(QString::fromStdString(it->get<std::string>())))
        *it = std::string(storedValue(MaintenanceType::custom).toStdString());
}

} // namespace

Truck truckFromRow(const Json& row)
{
    if (!row.is_object())
        return records::fromJson<Truck>(row);
    Json copy = row;
    truncateNumbers(copy, {"year", "height_cm", "length_cm", "width_cm", "height_above_front_axle_cm",
                              "max_axle_load_kg", "empty_weight_kg", "total_permitted_weight_kg",
                              "technically_permitted_weight_kg"});
    requireStoredValue<EmissionClass>(copy, "emission_class");
    requireStoredValue<AxleCount>(copy, "axle_count");
    return records::fromJson<Truck>(copy);
}

Json truckToRow(const Truck& truck)
{
    return records::toJson(truck);
}

VehicleTypeEnum truckKind(const Truck& truck)
{
    return truck.vehicleType && truck.vehicleType->toLower() == u"trailer" ? VehicleTypeEnum::trailer
                                                                            : VehicleTypeEnum::truck;
}

MaintenanceRecord maintenanceRecordFromRow(const Json& row)
{
    if (!row.is_object())
        return records::fromJson<MaintenanceRecord>(row);
    Json copy = row;
    normalizeMaintenanceType(copy);
    defaultIfAbsent(copy, "currency", "EUR");
    defaultIfAbsent(copy, "parts_replaced", Json::array());
    if (auto parts = copy.find("parts_replaced"); parts != copy.end() && parts->is_array()) {
        for (Json& part : *parts) {
            if (part.is_object())
                truncateNumbers(part, {"quantity"});
        }
    }
    // The parts keep their camel-case keys inside the column.
    MaintenanceRecord record = records::fromJson<MaintenanceRecord>([&] {
        Json withoutParts = copy;
        withoutParts["parts_replaced"] = Json::array();
        return withoutParts;
    }());
    for (const Json& part : copy["parts_replaced"]) {
        if (!part.is_object())
            throw records::RecordJsonException("parts_replaced", "is not an object");
        PartReplaced p;
        p.name = records::detail::jsonToText(part.value("name", Json()));
        if (part.contains("partNumber") && !part["partNumber"].is_null())
            p.partNumber = records::detail::jsonToText(part["partNumber"]);
        if (part.contains("cost") && !part["cost"].is_null())
            p.cost = records::detail::jsonToReal(part["cost"]);
        if (part.contains("quantity") && !part["quantity"].is_null())
            p.quantity = records::detail::jsonToInteger(part["quantity"]);
        record.partsReplaced.append(p);
    }
    return record;
}

Json maintenanceRecordToRow(const MaintenanceRecord& record)
{
    Json row = records::toJson(record);
    Json parts = Json::array();
    for (const PartReplaced& part : record.partsReplaced) {
        parts.push_back(Json{{"name", part.name.toStdString()},
            {"partNumber", part.partNumber ? Json(part.partNumber->toStdString()) : Json(nullptr)},
            {"cost", part.cost ? Json(*part.cost) : Json(nullptr)},
            {"quantity", part.quantity ? Json(*part.quantity) : Json(nullptr)}});
    }
    row["parts_replaced"] = parts;
    return row;
}

MaintenanceSchedule maintenanceScheduleFromRow(const Json& row)
{
    if (!row.is_object())
        return records::fromJson<MaintenanceSchedule>(row);
    Json copy = row;
    normalizeMaintenanceType(copy);
    defaultIfAbsent(copy, "reminders_enabled", false);
    defaultIfAbsent(copy, "is_active", true);
    truncateNumbers(copy, {"interval_days"});
    return records::fromJson<MaintenanceSchedule>(copy);
}

Json maintenanceScheduleToRow(const MaintenanceSchedule& schedule)
{
    return records::toJson(schedule);
}

} // namespace quorvane
