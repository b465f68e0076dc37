#pragma once

// What one ready Austroterm order becomes as a work order: a goods line an order number, the
// loading stop at the factory, one unloading stop an address (those without a usable address
// left for review), the pricing and the parties of own transport or forwarding.

#include "domain/catalogue/AddressRecords.h"
#include "partners/api/StopAddressValidator.h"
#include "tariffs/logic/AustrotermImportOrders.h"
#include "work_orders/api/TripSavePayload.h"

#include <QHash>

namespace quorvane {

struct AustrotermPayloadInputs {
    QString customerId;
    QString customerName;
    Address loadingSite;
    // By stop label (austrotermStopAddressLabel).
    QHash<QString, AddressResolution> resolvedAddresses;
};

struct PreparedAustrotermPayload {
    TripSaveValues values;
    int unresolvedRows = 0;
};

// The trimmed city, the street when it is not the city, and "България", joined by ", ".
QString austrotermStopAddressLabel(const AustrotermSourceRow& row);
// FormatError "invalid-austroterm-draft" for an order that is not ready.
PreparedAustrotermPayload buildAustrotermWorkOrderPayload(
    const ImportedAustrotermOrder& order, const AustrotermPayloadInputs& inputs);

} // namespace quorvane
