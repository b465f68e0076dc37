#pragma once

// Keys of cached look-ups. Equal keys share one loaded result, so each key is built in a normal
// form: the same request always gives the same key.

#include "core/models/Record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The past loading times at an address.
struct AddressLoadingHistoryKey {
    QUORVANE_RECORD(AddressLoadingHistoryKey,
        (QString) address,
        (std::optional<double>) latitude,
        (std::optional<double>) longitude)

    static auto equalityKey(const AddressLoadingHistoryKey& k)
    {
        return std::tie(k.address, k.latitude, k.longitude);
    }
};

// The outgoing invoices that reference some work orders, leaving out the invoice being edited.
struct TripInvoiceLinksKey {
    QUORVANE_RECORD(TripInvoiceLinksKey,
        (std::optional<QString>) excludedInvoiceId,
        (QList<QString>) tripIds)

    // The ids trimmed, without empty ones and repeats, sorted: equal sets of work orders give
    // equal keys. `excludedInvoiceId` is none for a new invoice.
    static TripInvoiceLinksKey make(std::optional<QString> excludedInvoiceId, const QList<QString>& tripIds);

    static auto equalityKey(const TripInvoiceLinksKey& k) { return std::tie(k.excludedInvoiceId, k.tripIds); }
};

// The service-due status of a set of vehicles.
struct FleetServiceStatusKey {
    QUORVANE_RECORD(FleetServiceStatusKey,
        (std::optional<QString>) companyId,
        (QList<QString>) vehicleIds)

    // The vehicle ids without repeats, sorted.
    static FleetServiceStatusKey make(std::optional<QString> companyId, QList<QString> vehicleIds);

    // The company of the first vehicle (none for no vehicles) and the vehicles' ids; a vehicle is
    // anything with `id` and `companyId`, such as a Truck.
    template <typename Vehicles>
    static FleetServiceStatusKey fromVehicles(const Vehicles& vehicles)
    {
        QList<QString> ids;
        ids.reserve(qsizetype(std::size(vehicles)));
        for (const auto& vehicle : vehicles)
            ids.append(vehicle.id);
        std::optional<QString> companyId;
        if (std::begin(vehicles) != std::end(vehicles))
            companyId = std::begin(vehicles)->companyId;
        return make(std::move(companyId), std::move(ids));
    }

    static auto equalityKey(const FleetServiceStatusKey& k) { return std::tie(k.companyId, k.vehicleIds); }
};

// One work order covered by an outgoing invoice.
struct TripInvoiceLink {
    QUORVANE_RECORD(TripInvoiceLink,
        (QString) tripId,
        (QString) invoiceId,
        (QString) invoiceNumber)

    static auto equalityKey(const TripInvoiceLink& l) { return std::tie(l.tripId, l.invoiceId, l.invoiceNumber); }
};

} // namespace quorvane
