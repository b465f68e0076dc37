#pragma once

// The vehicle inspector's data: the drivers' defect reports of a vehicle, whose status the office
// changes, and the company's own entries of the parts and services catalogue.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// A row of vehicle_defect_reports (records::fromJson). std::invalid_argument "missing text <column>"
// for a row without one of its text columns, "report time is no date" for a time that does not read.
struct VehicleDefectReport {
    QUORVANE_RECORD(VehicleDefectReport,
        (QString) id,
        (QString) componentName,
        (QString) description,
        // "major" and "unsafe" are told apart; anything else is minor.
        (QString) severity,
        // "open", "in_progress" or "resolved"; anything else shows as open.
        (QString) status,
        (Instant) createdAt)

    struct TimeForm;
    template <typename Self = VehicleDefectReport>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(createdAt, TimeForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
};

struct VehicleComponentCatalogEntry {
    QString id;
    QString nameEn;
    QString nameBg;
    QString group;
    QSet<QString> modelTargets;
    bool forTrailer = true;
    bool forTruck = true;
    bool isService = false;
    bool isCustom = false;
};

// A row of the company's catalogue (records::fromJson): std::invalid_argument for a row without
// its targets or service flag, its id or name, or with a target that is no text; a kind that is
// no text is none.
struct CompanyCatalogRow {
    QUORVANE_RECORD(CompanyCatalogRow,
        (QString) id,
        (QString) name,
        (QSet<QString>) modelTargets,
        (bool) isService,
        // "both", "truck" or "trailer".
        (QString) vehicleKind)

    struct RowForm;
    struct TargetsForm;
    template <typename Self = CompanyCatalogRow>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FROM_ROW(id, RowForm), QUORVANE_JSON_FORM(modelTargets, TargetsForm),
            QUORVANE_JSON_LENIENT(vehicleKind)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
};

// The catalogue entry of a company row: "custom:" and its id, its one name in both languages,
// offered for trucks unless it is for trailers only and for trailers unless it is for trucks only.
VehicleComponentCatalogEntry customCatalogEntry(const CompanyCatalogRow& row);

inline constexpr qint64 kCatalogPageSize = 500;
inline constexpr qint64 kDefectReportLimit = 50;

class VehicleInspectionRepository {
public:
    explicit VehicleInspectionRepository(BackendClient& client) : m_client(client) {}

    // Every entry of the company, the highest id first, in pages of 500 until a shorter one.
    QCoro::Task<QList<VehicleComponentCatalogEntry>> fetchCompanyCatalog(QString companyId);
    // The vehicle's 50 newest reports.
    QCoro::Task<QList<VehicleDefectReport>> fetchDefectReports(QString truckId);
    QCoro::Task<void> updateDefectStatus(QString reportId, QString status);
    // Adds the entry; an id that exists already leaves that entry as it is. `vehicleKind` is
    // "both", "truck" or "trailer".
    QCoro::Task<void> saveCustomEntry(QString companyId, QString vehicleKind, QString name, QString id, bool isService,
        QSet<QString> targets);

private:
    BackendClient& m_client;
};

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::VehicleDefectReport)
QUORVANE_RECORD_JSON_EXTERN(quorvane::CompanyCatalogRow)
