#pragma once

// The places of the company's Baumit work orders that the tariff cannot price, because no
// destination fits their last unloading address or several do, grouped by the place they name,
// with the work orders concerned and the first loading day, for the tariffs screen to offer as
// new destinations.

#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "tariffs/logic/BaumitTariffs.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// One pair of first loading and last unloading address among the Baumit customer's work orders:
// the numbers of the work orders that have it and the earliest day one of them loads.
struct BaumitDestinationUse {
    QString loadingAddress;
    QString unloadingAddress;
    QStringList workOrderNumbers;
    std::optional<QDate> firstLoadingDate;
};

// The Baumit customer's work orders of the tariff company as one user read them, with the debit
// invoices of the company when the reader asked for them (rows as the backend gave them); or,
// for the destinations to add, the address pairs of the customer's work orders, in the order of
// the first work order that has each.
struct BaumitWorkOrderSet {
    QString userId;
    QString customerId;
    QList<Trip> workOrders;
    QList<Json> invoiceRows;
    QList<BaumitDestinationUse> destinationUses;
};

struct BaumitDestinationSuggestion {
    BaumitPlant plant = BaumitPlant::elinPelin;
    // The place to add; may be empty when none could be read from the addresses.
    QString name;
    QStringList sourceAddresses;
    QStringList workOrderNumbers;
    std::optional<QDate> firstLoadingDate;
    BaumitQuoteStatus status = BaumitQuoteStatus::unmatched;
    bool canAdd = false;
};

// Whether a destination of `plant` already has the key of `name`.
bool hasSameDestination(const BaumitTariffCatalogue& catalogue, BaumitPlant plant, const QString& name);
// From the set's destination uses; sorted by name.
QList<BaumitDestinationSuggestion> buildDestinationSuggestions(const BaumitTariffCatalogue& catalogue,
    const BaumitWorkOrderSet& workOrders);

} // namespace quorvane
