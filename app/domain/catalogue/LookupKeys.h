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

// One work order covered by an outgoing invoice.
struct TripInvoiceLink {
    QUORVANE_RECORD(TripInvoiceLink,
        (QString) tripId,
        (QString) invoiceId,
        (QString) invoiceNumber)

    static auto equalityKey(const TripInvoiceLink& l) { return std::tie(l.tripId, l.invoiceId, l.invoiceNumber); }
};

} // namespace quorvane
