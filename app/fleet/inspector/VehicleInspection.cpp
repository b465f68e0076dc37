#include "fleet/inspector/VehicleInspection.h"

#include "core/backend/BackendClient.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace quorvane {

namespace {

QString requiredText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        throw std::invalid_argument(std::string("missing text ") + key);
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

VehicleComponentCatalogEntry companyCatalogEntryFromRow(const Json& row)
{
    const auto targets = row.find("model_targets");
    const auto service = row.find("is_service");
    if (targets == row.end() || !targets->is_array() || service == row.end() || !service->is_boolean())
        throw std::invalid_argument("catalogue row without targets or service flag");
    VehicleComponentCatalogEntry entry;
    entry.id = QStringLiteral("custom:") + requiredText(row, "id");
    entry.nameEn = requiredText(row, "name");
    entry.nameBg = entry.nameEn;
    entry.group = QStringLiteral("custom");
    for (const Json& target : *targets) {
        if (!target.is_string())
            throw std::invalid_argument("catalogue target is no text");
        entry.modelTargets.insert(QString::fromStdString(target.get<std::string>()));
    }
    entry.isService = service->get<bool>();
    const auto kind = row.find("vehicle_kind");
    const QString vehicleKind = kind != row.end() && kind->is_string() ? QString::fromStdString(kind->get<std::string>()) : QString();
    entry.forTrailer = vehicleKind != QStringLiteral("truck");
    entry.forTruck = vehicleKind != QStringLiteral("trailer");
    entry.isCustom = true;
    return entry;
}

VehicleDefectReport vehicleDefectReportFromRow(const Json& row)
{
    VehicleDefectReport report;
    report.id = requiredText(row, "id");
    report.componentName = requiredText(row, "component_name");
    report.description = requiredText(row, "description");
    report.severity = requiredText(row, "severity");
    report.status = requiredText(row, "status");
    const std::optional<Instant> at = Instant::parseIso(requiredText(row, "created_at"));
    if (!at)
        throw std::invalid_argument("report time is no date");
    report.createdAt = *at;
    return report;
}

QCoro::Task<QList<VehicleComponentCatalogEntry>> VehicleInspectionRepository::fetchCompanyCatalog(QString companyId)
{
    QList<VehicleComponentCatalogEntry> entries;
    for (qint64 offset = 0;; offset += kCatalogPageSize) {
        RestQuery query = m_client.from(QStringLiteral("vehicle_component_catalog"));
        query.select(QStringLiteral("*"))
            .eq(QStringLiteral("company_id"), companyId)
            .order(QStringLiteral("id"), RestOrder::desc().nullsLast())
            .range(offset, offset + kCatalogPageSize - 1);
        const Json page = co_await query.execute();
        const Json rows = page.is_array() ? page : Json::array();
        for (const Json& row : rows)
            entries.append(companyCatalogEntryFromRow(row));
        if (qint64(rows.size()) < kCatalogPageSize)
            co_return entries;
    }
}

QCoro::Task<QList<VehicleDefectReport>> VehicleInspectionRepository::fetchDefectReports(QString truckId)
{
    RestQuery query = m_client.from(QStringLiteral("vehicle_defect_reports"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("truck_id"), truckId)
        .order(QStringLiteral("created_at"), RestOrder::desc().nullsLast())
        .limit(kDefectReportLimit);
    const Json rows = co_await query.execute();
    QList<VehicleDefectReport> reports;
    for (const Json& row : rows.is_array() ? rows : Json::array())
        reports.append(vehicleDefectReportFromRow(row));
    co_return reports;
}

QCoro::Task<void> VehicleInspectionRepository::updateDefectStatus(QString reportId, QString status)
{
    RestQuery query = m_client.from(QStringLiteral("vehicle_defect_reports"));
    query.update(Json{{"status", status.toStdString()}}).eq(QStringLiteral("id"), reportId);
    co_await query.execute();
}

QCoro::Task<void> VehicleInspectionRepository::saveCustomEntry(QString companyId, QString vehicleKind, QString name,
    QString id, bool isService, QSet<QString> targets)
{
    QStringList sorted(targets.cbegin(), targets.cend());
    std::sort(sorted.begin(), sorted.end());
    Json targetList = Json::array();
    for (const QString& target : sorted)
        targetList.push_back(target.toStdString());
    Json row{{"id", id.toStdString()}, {"company_id", companyId.toStdString()}, {"name", name.toStdString()},
        {"is_service", isService}, {"vehicle_kind", vehicleKind.toStdString()}, {"model_targets", std::move(targetList)}};
    RestQuery query = m_client.from(QStringLiteral("vehicle_component_catalog"));
    query.upsert(std::move(row), QStringLiteral("id"), RestResolution::ignoreDuplicates);
    co_await query.execute();
}

} // namespace quorvane
