/*
 * Builds the list of trailer choices, filters it by typed text and turns a typed text into the
 * pick to report. The order in which the sources are added decides both the display order and
 * which source represents a plate that occurs in several. The filter is loose, on parts of several
 * fields, while the pick needs an equal plate.
 */
#include "fleet/logic/TrailerPickerOptions.h"

#include "domain/catalogue/CustomerRecords.h"

#include "core/util/PlateNumbers.h"
#include "domain/catalogue/FleetRecords.h"

#include <QSet>

namespace quorvane {

namespace {

bool containsIgnoringCase(const std::optional<QString>& value, const QString& lowered)
{
    return value && value->toLower().contains(lowered);
}

} // namespace

QList<TrailerOption> buildTrailerOptions(const QList<CustomerTrailer>& saved, const QList<Truck>& trailers,
    const std::optional<QString>& customerId)
{
    // Added directly rather than through `add`, so its plate text does not enter `seen`.
    QList<TrailerOption> options{TrailerOption::none()};
    QSet<QString> seen;
    // Drops an option whose normalised plate is already listed; the earlier source stays.
    const auto add = [&](TrailerOption option) {
        const QString key = normalizePlateNumber(option.plateNumber);
        if (seen.contains(key))
            return;
        seen.insert(key);
        options.append(std::move(option));
    };
    const auto fromSaved = [](const CustomerTrailer& row, bool prioritized) {
        TrailerOption option;
        option.trailerId = row.trailerId;
        option.customerTrailerId = row.id;
        option.customerId = row.customerId;
        option.plateNumber = row.plateNumber;
        option.trailerType = row.trailerType;
        option.prioritized = prioritized;
        return option;
    };
    // The customer's own trailers go first so that their starred entries win over the same plates
    // in the fleet.
    if (customerId)
        for (const CustomerTrailer& row : saved)
            if (row.customerId == *customerId)
                add(fromSaved(row, true));
    for (const Truck& trailer : trailers) {
        TrailerOption option;
        option.trailerId = trailer.id;
        option.plateNumber = trailer.plateNumber;
        option.make = trailer.make;
        option.model = trailer.model;
        add(std::move(option));
    }
    // This runs over the customer's trailers again too, but `add` drops them as their plates are
    // already seen.
    for (const CustomerTrailer& row : saved)
        add(fromSaved(row, false));
    return options;
}

bool trailerOptionMatches(const TrailerOption& option, const QString& text)
{
    if (text.isEmpty())
        return true;
    const QString lowered = text.toLower();
    static const QString noTrailer = QStringLiteral("no trailer");
    // Works while typing and beyond: "no tr" is a start of the phrase, and "no trailer please"
    // contains it.
    if (option.isNone)
        return noTrailer.startsWith(lowered) || lowered.contains(noTrailer);
    return plateMatchesSearch(option.plateNumber, text) || containsIgnoringCase(option.trailerType, lowered)
        || containsIgnoringCase(option.make, lowered) || containsIgnoringCase(option.model, lowered);
}

QList<TrailerOption> offeredTrailerOptions(const QList<TrailerOption>& options, const QString& text)
{
    QList<TrailerOption> offered;
    for (const TrailerOption& option : options) {
        if (trailerOptionMatches(option, text))
            offered.append(option);
    }
    return offered;
}

std::optional<TrailerPick> trailerPickForText(const QList<TrailerOption>& options, const QString& text,
    TextPair noTrailer)
{
    if (text.isEmpty())
        return TrailerPick{};
    // Compared exactly, letter case included, unlike the filter above.
    if (text == noTrailer.english() || text == noTrailer.bulgarian() || text == QString::fromUtf16(TrailerOption::kNoTrailerPlate))
        return std::nullopt;
    for (const TrailerOption& option : options) {
        // A saved trailer without a trailer id cannot be picked by id; its plate is then reported
        // as plain text below.
        if (!option.isNone && option.trailerId && platesEqual(option.plateNumber, text))
            return TrailerPick{option.trailerId, option.plateNumber};
    }
    return TrailerPick{std::nullopt, text};
}

} // namespace quorvane
