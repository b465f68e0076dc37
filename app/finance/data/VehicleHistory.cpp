#include "finance/api/VehicleHistory.h"

#include "core/runtime/AppErrors.h"

#include <QHash>

#include <stdexcept>

namespace quorvane {

namespace {

std::optional<QString> optionalTextOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

std::optional<double> optionalNumberOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw FormatError(QStringLiteral("Vehicle history value %1 is not a number").arg(QString::fromLatin1(key)));
    return it->get<double>();
}

} // namespace

size_t qHash(const VehicleHistoryRequest& request, size_t seed)
{
    return qHash(vehicleHistoryPageKey(request), seed);
}

QString vehicleHistoryPageKey(const VehicleHistoryRequest& request)
{
    QStringList parts{request.truckId, request.category ? request.category->trimmed().toLower() : QStringLiteral("all")};
    if (request.before)
        parts << request.before->at.toIsoUtc() << request.before->source << request.before->id;
    else
        parts << QString() << QString() << QString();
    parts << QString::number(kVehicleHistoryPageSize);
    return parts.join(u'|');
}

QList<Json> rpcResultRows(const Json& result)
{
    QList<Json> rows;
    if (result.is_null())
        return rows;
    if (result.is_array()) {
        for (const Json& row : result)
            rows.append(row.is_object() ? row : Json::object());
        return rows;
    }
    if (result.is_object()) {
        rows.append(result);
        return rows;
    }
    throw StateError(QStringLiteral("Unexpected RPC response type: ") + QString::fromLatin1(result.type_name()));
}

VehicleHistoryEntry vehicleHistoryEntryFromRow(const Json& row)
{
    VehicleHistoryEntry entry;
    entry.sourceId = optionalTextOf(row, "source_id").value_or(QString());
    entry.source = optionalTextOf(row, "source_kind") == QStringLiteral("maintenance_record")
        ? VehicleMaintenanceHistorySource::maintenanceRecord
        : VehicleMaintenanceHistorySource::expenseInvoice;
    entry.description = optionalTextOf(row, "description").value_or(QString());
    entry.subtotal = optionalNumberOf(row, "subtotal").value_or(0);
    entry.category = optionalTextOf(row, "category");
    entry.notes = optionalTextOf(row, "notes");
    entry.referenceNumber = optionalTextOf(row, "reference_number");
    const std::optional<Instant> at = Instant::parseIso(optionalTextOf(row, "occurred_at").value_or(QString()));
    entry.occurredAt = at.value_or(Instant::fromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0))));
    entry.currency = optionalTextOf(row, "currency").value_or(QStringLiteral("EUR"));
    entry.counterpartName = optionalTextOf(row, "counterpart_name");
    entry.odometerAtService = optionalNumberOf(row, "odometer_at_service");
    entry.quantity = optionalNumberOf(row, "quantity");
    entry.unitPrice = optionalNumberOf(row, "unit_price");
    return entry;
}

} // namespace quorvane
