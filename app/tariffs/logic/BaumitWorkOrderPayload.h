#pragma once

// What one ready Baumit order becomes as a work order: the loading stop at the plant, one
// unloading stop a source row (those whose city has no usable address left for review), one goods
// line, the pricing and the parties of own transport or forwarding.

#include "domain/catalogue/AddressRecords.h"
#include "partners/api/StopAddressValidator.h"
#include "tariffs/logic/BaumitImportOrders.h"
#include "work_orders/api/TripSavePayload.h"

#include <QHash>

namespace quorvane {

struct BaumitPartyContact {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> email;
};

struct BaumitPayloadInputs {
    QString tariffCompanyId;
    QString configCompanyId;
    QString baumitCustomerId;
    QString baumitCustomerName;
    Address elinPelinSite;
    Address yambolSite;
    // By city label (the trimmed city and ", България").
    QHash<QString, AddressResolution> resolvedCities;
    std::optional<BaumitPartyContact> baumitContact;
    std::optional<BaumitPartyContact> carrierContact;
};

struct PreparedBaumitPayload {
    TripSaveValues values;
    int unresolvedCities = 0;
};

// "<city>, България".
QString baumitCityLabel(const QString& city);
// FormatError "invalid-baumit-draft" for an order that is not ready; StateError
// "invalid-baumit-configuration" for a configuration or loading site of another company or a
// site without a valid position.
PreparedBaumitPayload buildBaumitWorkOrderPayload(const ImportedBaumitOrder& order, const BaumitPayloadInputs& inputs);

} // namespace quorvane
