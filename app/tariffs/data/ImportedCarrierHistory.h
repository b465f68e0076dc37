#pragma once

// What a created forwarded work order of a table import teaches its carrier: the truck, trailer
// and driver go into the carrier customer's saved lists, under the tariff company.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The carrier's saved driver the order was given, when it still stands for the work order's
// driver: no fleet driver picked, the carrier driver one of the work order's customer, and its
// trimmed name the order's trimmed driver name. Else none (the history then matches by name).
std::optional<CustomerDriver> carrierDriverToRemember(const Trip& saved, const std::optional<CustomerDriver>& picked,
    const std::optional<QString>& pickedDriverId, const QString& driverName);

// Records `saved` with its carrier (the tariff company as company); throws when it could not.
QCoro::Task<void> rememberImportedCarrierVehicle(ProviderContainer& account, Trip saved,
    std::optional<CustomerDriver> carrierDriver);

} // namespace quorvane
