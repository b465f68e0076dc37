#pragma once

// The services every per-item bulk operation on work orders is handed, read once when the
// operation starts: the repositories, the document remover, the GPS distance and route services
// and the language the company writes its work orders in.

#include "core/models/CompanyRecords.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;
class StoredDocumentRemover;
class TripActualDistanceService;
class TripGpsRouteRecorder;
class TripsRepository;
class TrucksRepository;
class WorkersRepository;

struct WorkOrderStatusService {
    TripsRepository* tripsRepository = nullptr;
    // The company profile comes from the settings area (none without it).
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetchCompanyProfile;
    CustomersRepository* customersRepository = nullptr;
    WorkersRepository* workersRepository = nullptr;
    TrucksRepository* trucksRepository = nullptr;
    StoredDocumentRemover* storedDocumentRemover = nullptr;
    TripActualDistanceService* actualDistanceService = nullptr;
    TripGpsRouteRecorder* gpsRouteRecorder = nullptr;
    // "en" or "bg" when the bundle was made.
    QString workOrderLanguage;
};

// Made anew whenever one of its services is; the language is the one in effect then.
extern const Provider<WorkOrderStatusService> workOrderStatusServiceProvider;

// After a bulk change completed the work order: its GPS actual distance resolved, its route
// recorded for the result's window, and the figure kept of it while it was open let go in
// `account` (renewTripGpsActuals), so that its detail measures it as it now stands. Never throws:
// the completion stands whatever this does.
QCoro::Task<void> captureCompletedTripGpsActuals(ProviderContainer& account, WorkOrderStatusService services, Trip trip);

} // namespace quorvane
