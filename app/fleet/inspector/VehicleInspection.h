#pragma once

// The vehicle inspector's data: the drivers' defect reports of a vehicle, whose status the office
// changes, and the company's own entries of the parts and services catalogue.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct VehicleDefectReport {
    QString id;
    QString componentName;
    QString description;
    // "major" and "unsafe" are told apart; anything else is minor.
    QString severity;
    // "open", "in_progress" or "resolved"; anything else shows as open.
    QString status;
    Instant createdAt;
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

// A row of the company's catalogue: "custom:" and its id, its one name in both languages, offered
// for trucks unless it is for trailers only and for trailers unless it is for trucks only.
// std::invalid_argument for a row without its name, targets or service flag.
VehicleComponentCatalogEntry companyCatalogEntryFromRow(const Json& row);
// std::invalid_argument for a row without one of its text columns.
VehicleDefectReport vehicleDefectReportFromRow(const Json& row);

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
