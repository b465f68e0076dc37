/*
 * Reads and writes the company catalogue and the driver defect reports through the backend client,
 * and defines how their rows are turned into records. A catalogue row is parsed as
 * CompanyCatalogRow and then made into an entry of the same type as the built-in ones by
 * customCatalogEntry. The JsonForm specialisations at the end do the field checks, and the
 * jsonFailure functions turn a record failure into std::invalid_argument, so callers meet one kind
 * of exception for malformed rows.
 */
#include "fleet/inspector/VehicleInspection.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace quorvane {

VehicleComponentCatalogEntry customCatalogEntry(const CompanyCatalogRow& row)
{
    VehicleComponentCatalogEntry entry;
    // The prefix keeps company ids apart from built-in ones: a row with the id "oil_change"
    // becomes "custom:oil_change" and is not taken for the built-in service.
    entry.id = QStringLiteral("custom:") + row.id;
    entry.nameEn = row.name;
    entry.nameBg = row.name;
    entry.group = QStringLiteral("custom");
    entry.modelTargets = row.modelTargets;
    entry.isService = row.isService;
    // Each flag excludes only the opposite kind, so "both" sets the two of them, and so does any
    // other text.
    entry.forTrailer = row.vehicleKind != QStringLiteral("truck");
    entry.forTruck = row.vehicleKind != QStringLiteral("trailer");
    entry.isCustom = true;
    return entry;
}

void CompanyCatalogRow::jsonNotAnObject(const Json&)
{
    throw std::invalid_argument("catalogue row without targets or service flag");
}

void CompanyCatalogRow::jsonFailure(const records::RecordJsonException& failure)
{
    throw std::invalid_argument("missing text " + failure.path());
}

void VehicleDefectReport::jsonNotAnObject(const Json&)
{
    throw std::invalid_argument("missing text id");
}

void VehicleDefectReport::jsonFailure(const records::RecordJsonException& failure)
{
    throw std::invalid_argument("missing text " + failure.path());
}

QCoro::Task<QList<VehicleComponentCatalogEntry>> VehicleInspectionRepository::fetchCompanyCatalog(QString companyId)
{
    QList<VehicleComponentCatalogEntry> entries;
    // Pages are cut by offset, which works only because the rows are ordered by id. The range
    // includes both ends, hence the - 1: with pages of 100 the second one would be 100 to 199.
    for (qint64 offset = 0;; offset += kCatalogPageSize) {
        RestQuery query = m_client.from(QStringLiteral("vehicle_component_catalog"));
        query.select(QStringLiteral("*"))
            .eq(QStringLiteral("company_id"), companyId)
            .order(QStringLiteral("id"), RestOrder::desc().nullsLast())
            .range(offset, offset + kCatalogPageSize - 1);
        const Json page = co_await query.execute();
        const Json rows = page.is_array() ? page : Json::array();
        for (const Json& row : rows)
            entries.append(customCatalogEntry(records::fromJson<CompanyCatalogRow>(row)));
        // A short page is the last one. If the number of rows is an exact multiple of the page
        // size, one more request brings an empty page and ends the loop. A reply that is no array
        // counts as no rows.
        if (qint64(rows.size()) < kCatalogPageSize)
            co_return entries;
    }
}

QCoro::Task<QList<VehicleDefectReport>> VehicleInspectionRepository::fetchDefectReports(QString truckId)
{
    RestQuery query = m_client.from(QStringLiteral("vehicle_defect_reports"));
    // Descending order makes the limit keep the newest reports. The inspector's text speaks of the
    // "Latest 50 reports", so the limit and that wording have to be changed together.
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("truck_id"), truckId)
        .order(QStringLiteral("created_at"), RestOrder::desc().nullsLast())
        .limit(kDefectReportLimit);
    const Json rows = co_await query.execute();
    co_return records::listFromJsonOrNone<VehicleDefectReport>(rows);
}

QCoro::Task<void> VehicleInspectionRepository::updateDefectStatus(QString reportId, QString status)
{
    RestQuery query = m_client.from(QStringLiteral("vehicle_defect_reports"));
    // The id filter confines the update to one report; without it the request would address the
    // whole table.
    query.update(Json{{"status", status.toStdString()}}).eq(QStringLiteral("id"), reportId);
    co_await query.execute();
}

QCoro::Task<void> VehicleInspectionRepository::saveCustomEntry(QString companyId, QString vehicleKind, QString name,
    QString id, bool isService, QSet<QString> targets)
{
    QStringList sorted(targets.cbegin(), targets.cend());
    // The order of a QSet can differ from run to run; sorting makes the same targets give the same
    // stored array.
    std::sort(sorted.begin(), sorted.end());
    Json targetList = Json::array();
    for (const QString& target : sorted)
        targetList.push_back(target.toStdString());
    Json row{{"id", id.toStdString()}, {"company_id", companyId.toStdString()}, {"name", name.toStdString()},
        {"is_service", isService}, {"vehicle_kind", vehicleKind.toStdString()}, {"model_targets", std::move(targetList)}};
    RestQuery query = m_client.from(QStringLiteral("vehicle_component_catalog"));
    // If the id already exists, the stored row stays as it is. Sending the same entry again after
    // a lost reply therefore adds no second one, but this call cannot change an entry either. The
    // id is stored as given; customCatalogEntry adds the prefix on reading.
    query.upsert(std::move(row), QStringLiteral("id"), RestResolution::ignoreDuplicates);
    co_await query.execute();
}

} // namespace quorvane

namespace quorvane::records {

// The id, with the targets and service flag checked first, as the row is no entry without them.
template <typename Dependent>
struct JsonForm<CompanyCatalogRow::RowForm, Dependent> {
    static void read(const Json& row, QString& out)
    {
        const auto targets = row.find("model_targets");
        const auto service = row.find("is_service");
        // A row that lacks both a target list and an id is reported for the targets, as this check
        // comes first. An empty target list passes.
        if (targets == row.end() || !targets->is_array() || service == row.end() || !service->is_boolean())
            throw std::invalid_argument("catalogue row without targets or service flag");
        const auto id = row.find("id");
        if (id == row.end() || !id->is_string())
            throw std::invalid_argument("missing text id");
        out = QString::fromStdString(id->get<std::string>());
    }
};

template <typename Dependent>
struct JsonForm<CompanyCatalogRow::TargetsForm, Dependent> {
    static Json write(const QSet<QString>& targets)
    {
        Json out = Json::array();
        for (const QString& target : targets)
            out.push_back(target.toStdString());
        return out;
    }
    static void read(const Json& value, QSet<QString>& out)
    {
        // One element that is no text rejects the value instead of being skipped. Repeated targets
        // merge, as the result is a set.
        for (const Json& target : value) {
            if (!target.is_string())
                throw std::invalid_argument("catalogue target is no text");
            out.insert(QString::fromStdString(target.get<std::string>()));
        }
    }
};

template <typename Dependent>
struct JsonForm<VehicleDefectReport::TimeForm, Dependent> {
    static Json write(const Instant& at) { return at.toIsoUtc().toStdString(); }
    static void read(const Json& value, Instant& out)
    {
        // The two failures differ: a value that is no text is raised as a record failure, the kind
        // jsonFailure rewords, while text that does not parse as a time gets its own message.
        if (!value.is_string())
            throw RecordJsonException({}, "is no text");
        const std::optional<Instant> at = Instant::parseIso(QString::fromStdString(value.get<std::string>()));
        if (!at)
            throw std::invalid_argument("report time is no date");
        out = *at;
    }
};

} // namespace quorvane::records

// These stay below the JsonForm specialisations, since C++ requires a specialisation to be
// declared before the first use that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::VehicleDefectReport)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CompanyCatalogRow)
