/*
 * Derives what a work-order card shows from a trip: its first and last stop, the stops between,
 * progress, party and profit. Stops are passed around as indexes into the trip's activities, so
 * they hold only while that list is unchanged. An empty optional means the card has nothing to
 * show for that part.
 */
#include "work_orders/detail/WorkOrderCardSections.h"

#include "core/format/NumberFormat.h"
#include "core/shell/SupportedLocales.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace cardTexts {
constexpr TextPair noStops{"0 stops", "0 спирки"};
} // namespace cardTexts

} // namespace

// The first loading stop, or the first stop of any type when none is a loading.
std::optional<qsizetype> workOrderOrigin(const Trip& trip)
{
    if (trip.activities.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < trip.activities.size(); ++i)
        if (trip.activities[i].type == TripActivityType::loading)
            return i;
    return 0;
}

// Searches from the end, so with unloadings at 1 and 3 the answer is 3. Without any unloading the
// last stop is taken.
std::optional<qsizetype> workOrderDestination(const Trip& trip)
{
    if (trip.activities.isEmpty())
        return std::nullopt;
    for (qsizetype i = trip.activities.size() - 1; i >= 0; --i)
        if (trip.activities[i].type == TripActivityType::unloading)
            return i;
    return trip.activities.size() - 1;
}

// Origin and destination may be the same index, as in a trip with one stop; the result is then
// empty.
QList<qsizetype> workOrderOtherStops(const Trip& trip)
{
    const std::optional<qsizetype> origin = workOrderOrigin(trip);
    const std::optional<qsizetype> destination = workOrderDestination(trip);
    QList<qsizetype> others;
    for (qsizetype i = 0; i < trip.activities.size(); ++i)
        if (i != origin && i != destination)
            others.append(i);
    return others;
}

QString shortStopPlace(const QString& address)
{
    // Keeps the last two comma-separated parts: "Dock 4, Sofia, Bulgaria" becomes "Sofia,
    // Bulgaria". An address with no comma is kept whole, only trimmed.
    QStringList parts = address.split(u',');
    if (parts.size() >= 2)
        parts = parts.mid(parts.size() - 2);
    for (QString& part : parts)
        part = part.trimmed();
    return parts.join(u", "_s);
}

QString stopDateLine(const TripActivity& stop, Language language)
{
    // The stop's own clock: its wall fields, never the machine's zone.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(stop.dateTime.microsSinceEpoch() / 1000, QTimeZone::utc());
    const QString date = componentLocale(language).toString(wall, u"d MMM, HH:mm"_s);
    const QString zone = stopTimeZoneText(stop);
    return zone.isEmpty() ? date : date + u'\n' + zone;
}

CardStopProgress workOrderCardProgress(const Trip& trip, Language language)
{
    CardStopProgress progress;
    progress.total = int(trip.activities.size());
    for (const TripActivity& stop : trip.activities)
        progress.done += stop.isCompleted ? 1 : 0;
    progress.ratio = progress.total > 0 ? double(progress.done) / progress.total : 0.0;
    // Completion is tested first because a ratio of 1 would also pass the next test. With 4 stops,
    // 1 or 2 done is started (0.5 is not above 0.5), 3 is mostly and 4 is done. With none done the
    // tone keeps its default.
    if (progress.total >= 1 && progress.done >= progress.total)
        progress.tone = CardProgressTone::done;
    else if (progress.ratio > 0.5)
        progress.tone = CardProgressTone::mostly;
    else if (progress.ratio > 0)
        progress.tone = CardProgressTone::started;
    if (progress.total == 0)
        progress.text = cardTexts::noStops.pick(language);
    else if (language == Language::english)
        progress.text = u"%1 of %2 stops completed"_s.arg(progress.done).arg(progress.total);
    else
        progress.text = u"Изпълнени спирки: %1 от %2"_s.arg(progress.done).arg(progress.total);
    return progress;
}

std::optional<QString> workOrderCardPartyLine(const Trip& trip, Language language)
{
    // The card names the party the table's supplier column names: a forwarded order's supplier, an
    // own order's customer (the company itself carries it). An own order's contact person belongs to
    // that customer and is no party of its own.
    const QString party = tripCounterpartyNames(trip, std::nullopt).primaryName;
    // A lone dash stands for no name, so the line is dropped instead of showing a label with a
    // dash.
    if (party == u"-"_s)
        return std::nullopt;
    return workOrderSharedTexts::supplier.pick(language) + u": "_s + party;
}

std::optional<QString> workOrderCardProfit(const Trip& trip)
{
    const auto& pricing = trip.pricingConfiguration;
    // Either the trip or its pricing may mark the order as forwarded; other orders show no profit.
    if (!(trip.isForwarder || (pricing && pricing->isForwarder)))
        return std::nullopt;
    // A price on the trip wins over the one in its pricing, even when it is 0.
    const double supplierPrice = trip.supplierPrice ? *trip.supplierPrice : (pricing ? pricing->supplierPrice : 0.0);
    // Without a positive supplier price or carrier cost there is nothing to set against the
    // income, so no figure is shown.
    if (!(supplierPrice > 0) && !(tripCarrierCost(trip) > 0))
        return std::nullopt;
    const QString currency = pricing && !pricing->currency.isEmpty() ? pricing->currency : u"EUR"_s;
    return formatFixed(tripProfit(trip), 2) + u' ' + currency;
}

} // namespace quorvane
