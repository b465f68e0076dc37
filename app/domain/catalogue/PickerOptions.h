#pragma once

// The entries of the work-order editor's driver, truck and trailer pickers. Each entry may carry
// a fleet record (a worker, truck or trailer of the company) and a row remembered for a customer;
// entries that stand for the same driver or plate compare equal, so the lists can drop repeats.

#include "core/models/Record.h"

#include <QString>

#include <optional>

namespace quorvane {

namespace picker_detail {
// An option carries a record when it holds its id; an empty id carries nothing.
inline bool carries(const std::optional<QString>& id)
{
    return id.has_value() && !id->isEmpty();
}
} // namespace picker_detail

struct DriverOption {
    QUORVANE_RECORD(DriverOption,
        (std::optional<QString>) workerId,
        (std::optional<QString>) customerDriverId,
        (std::optional<QString>) customerId,
        (QString) name,
        (std::optional<QString>) phone,
        (std::optional<QString>) jobTitle,
        (bool) prioritized,
        (qint64) usageCount)

    bool isFleet() const { return picker_detail::carries(workerId); }
    bool isCustomerSaved() const { return picker_detail::carries(customerDriverId); }

    // ("worker", worker id) for a fleet driver; else ("saved", customer id, saved row id) for a
    // driver remembered for a customer; else ("typed", normalised name, phone), the name trimmed,
    // its runs of white space made one blank and lower-cased.
    using IdentityKey = std::tuple<QString, std::optional<QString>, std::optional<QString>>;
    IdentityKey identityKey() const;
    static IdentityKey equalityKey(const DriverOption& o) { return o.identityKey(); }

    QString ownTextForm() const;
};

// Equal by plate: a fleet truck and a truck remembered for a customer with the same plate text
// are one entry.
struct TruckOption {
    QUORVANE_RECORD(TruckOption,
        (std::optional<QString>) truckId,
        (std::optional<QString>) customerTruckId,
        (QString) plateNumber,
        (std::optional<QString>) make,
        (std::optional<QString>) model,
        (std::optional<double>) totalPermittedWeightKg,
        (bool) prioritized)

    static auto equalityKey(const TruckOption& o) { return std::tie(o.plateNumber); }
    QString ownTextForm() const;
};

// Equal by plate, and every entry that stands for "no trailer" equals every other such entry.
struct TrailerOption {
    QUORVANE_RECORD(TrailerOption,
        (std::optional<QString>) trailerId,
        (std::optional<QString>) customerTrailerId,
        (std::optional<QString>) customerId,
        (QString) plateNumber,
        (std::optional<QString>) trailerType,
        (std::optional<QString>) make,
        (std::optional<QString>) model,
        (bool) prioritized,
        (bool) isNone)

    static constexpr auto kNoTrailerPlate = u"No Trailer";
    // The one entry that stands for no trailer.
    static TrailerOption none()
    {
        TrailerOption o;
        o.plateNumber = QString::fromUtf16(kNoTrailerPlate);
        o.isNone = true;
        return o;
    }

    // The no-trailer entry compares (and hashes) by its fixed plate text, so that all of them
    // are one entry whatever else they hold.
    static QString equalityKey(const TrailerOption& o)
    {
        return o.isNone ? QString::fromUtf16(kNoTrailerPlate) : o.plateNumber;
    }
    // The entry in one line: the plate followed by its trailer type in brackets, else by its make
    // and model; the no-trailer entry's fixed plate text.
    QString label() const;
    QString ownTextForm() const;
};

} // namespace quorvane
