#pragma once

// The entries of the trailer field of the vehicle forms and the work-order editor: "No trailer"
// first, then the trailers saved for the order's customer, the company's trailers and every other
// saved trailer, and what the field makes of a typed text.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/PickerOptions.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct CustomerTrailer;
struct Truck;

// The no-trailer entry; the saved trailers of `customerId` (starred), in list order; the fleet's
// trailers; every saved trailer of any customer (not starred). The first entry of a plate
// (compared normalised) wins.
QList<TrailerOption> buildTrailerOptions(const QList<CustomerTrailer>& saved, const QList<Truck>& trailers,
    const std::optional<QString>& customerId);

// Whether `option` is offered for the typed `text` (every entry for an empty one): the no-trailer
// entry when "no trailer" starts with the lower-cased text or the text contains it; another entry
// when its plate matches the text as a plate, or its trailer type, make or model contains it
// ignoring case.
bool trailerOptionMatches(const TrailerOption& option, const QString& text);
QList<TrailerOption> offeredTrailerOptions(const QList<TrailerOption>& options, const QString& text);

// What a text typed into the field reports as (trailer id, plate): (none, none) for an empty text;
// the trailer of the list whose plate it is (compared normalised), with the plate as stored;
// otherwise (none, the text). None at all for a text that names the no-trailer entry in either
// language (`noTrailer`) or by its fixed plate text, which is never a plate.
struct TrailerPick {
    std::optional<QString> trailerId;
    std::optional<QString> plate;
    friend bool operator==(const TrailerPick&, const TrailerPick&) = default;
};
std::optional<TrailerPick> trailerPickForText(const QList<TrailerOption>& options, const QString& text,
    TextPair noTrailer);

} // namespace quorvane
