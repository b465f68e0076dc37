/*
 * Turns the figures and times of a work order into the texts its detail shows, through free
 * functions that keep no state. Figures are first gathered into small structs (pricing, planned
 * against actual, route legs) and then formatted, so that a missing value stays distinct from a
 * zero until the text is made. Many of the single-value texts show a dash for a missing figure.
 * Times come in two kinds: UTC instants, which are moved to the Sofia clock, and wall-clock
 * instants, whose fields are printed as they stand. A stop's wall time is matched to a real
 * instant only to find its zone's abbreviation and offset.
 */
#include "work_orders/api/WorkOrderDetailTexts.h"

#include "core/enums/EnumSupport.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/SupportedLocales.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QLocale>

#include <cmath>

namespace quorvane {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;

const QString kDash = QStringLiteral("—");

// The wall fields of an instant as a UTC QDateTime, so formatting never meets the machine's zone.
QDateTime wallFields(Instant wall)
{
    return QDateTime::fromMSecsSinceEpoch(wall.microsSinceEpoch() / 1000, QTimeZone::utc());
}

QString datePart(Instant wall, Language language)
{
    return componentLocale(language).toString(wallFields(wall), QStringLiteral("dd MMM yyyy"));
}

QString timePart(Instant wall)
{
    return wallFields(wall).toString(QStringLiteral("HH:mm"));
}

bool notBlank(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// Coordinates are compared exactly, with no tolerance. A missing, non-finite or out-of-range
// coordinate on either stop makes the answer false, so two stops without a position never count as
// one place.
bool sameValidPlace(const TripActivity& a, const TripActivity& b)
{
    const auto valid = [](const TripActivity& s) {
        return s.lat && s.lng && std::isfinite(*s.lat) && std::isfinite(*s.lng) && std::abs(*s.lat) <= 90
            && std::abs(*s.lng) <= 180;
    };
    return valid(a) && valid(b) && *a.lat == *b.lat && *a.lng == *b.lng;
}

} // namespace

TripStatus tripStatusFromText(QStringView text)
{
    return EnumReader<TripStatus>::read(text);
}

QString formatDetailMoney(double amount, const QString& currency)
{
    return formatFixed(amount, 2) + u' ' + currency;
}

// Only a missing distance gives the dash; zero metres is a distance and is written as a number.
QString formatDetailDistance(std::optional<double> meters, Language language)
{
    if (!meters)
        return kDash;
    QLocale locale = componentLocale(language);
    // Clears any number options the component locale carries, such as one that omits group
    // separators, so thousands are grouped.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    // "#,##0.##": grouped, up to two decimals. Rounded on the kilometres' decimal digits, as every
    // other figure of the detail is (378.575 km reads 378.58 km here as under "Planned km"); the
    // rounded number is exact to two decimals, which the locale then only groups and punctuates.
    const double rounded = formatFixed(*meters / 1000.0, 2).toDouble();
    return trimFractionZeros(locale.toString(rounded, 'f', 2), locale.decimalPoint()) + sharedTexts::km.pick(language);
}

// Units are cut, not rounded: 3725 seconds read "1h 2m", 3659 read "1h", 90 read "1m" and 59 read
// "59s". A missing duration gives the dash, while zero or a negative one gives "N/A".
QString formatTripDuration(std::optional<qint64> seconds, Language language)
{
    if (!seconds)
        return kDash;
    const bool english = language == Language::english;
    const qint64 s = *seconds;
    if (s < 1)
        return english ? QStringLiteral("N/A") : QStringLiteral("Н/Д");
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    if (h > 0 && m > 0)
        return (english ? QStringLiteral("%1h %2m") : QStringLiteral("%1 ч %2 мин")).arg(h).arg(m);
    if (h > 0)
        return (english ? QStringLiteral("%1h") : QStringLiteral("%1 ч")).arg(h);
    // No hours and no minutes leaves 1 to 59 seconds, the only case where seconds are shown.
    if (m == 0)
        return (english ? QStringLiteral("%1s") : QStringLiteral("%1 сек")).arg(s);
    return (english ? QStringLiteral("%1m") : QStringLiteral("%1 мин")).arg(m);
}

// Gathers the amounts once so that the text functions below agree on whether there is anything to
// show. An editable view shows zero amounts as soon as a price or a pricing exists; a read-only
// one needs an amount above zero.
DetailPricingFigures detailPricingFigures(const Trip& trip, bool editable)
{
    DetailPricingFigures f;
    const auto& pricing = trip.pricingConfiguration;
    f.forwarded = isForwardedTrip(trip);
    f.currency = pricing && !pricing->currency.isEmpty() ? pricing->currency : QStringLiteral("EUR");
    f.total = pricing ? pricing->calculatedTotal : 0.0;
    // A supplier price on the work order itself wins over the one in the pricing, even when it is
    // zero.
    f.supplierAmount = trip.supplierPrice ? *trip.supplierPrice : (pricing ? pricing->supplierPrice : 0.0);
    f.carrierCost = tripCarrierCost(trip);
    f.profit = tripProfit(trip);
    if (f.forwarded)
        f.hasAmounts = f.supplierAmount > 0 || f.carrierCost > 0
            || (editable && (pricing || trip.supplierPrice || trip.clientPrice));
    else
        f.hasAmounts = f.total > 0 || (editable && pricing);
    f.hasRatePerKm = f.hasAmounts && trip.totalDistance && *trip.totalDistance > 0;
    // Empty means a read-only view with no distance, duration, pricing or price at all; an
    // editable view is never empty.
    f.empty = !editable && !trip.totalDistance && !trip.totalDuration && !pricing && !trip.supplierPrice && !trip.clientPrice;
    return f;
}

QString detailAmountText(const DetailPricingFigures& figures, double amount)
{
    return figures.hasAmounts ? formatDetailMoney(amount, figures.currency) : kDash;
}

// The total over the kilometres: 1200 for 800000 metres gives 1200 / 800 = "1.50", without a
// currency. The distance is checked here again because it is passed separately from the figures
// and is the divisor.
QString detailRatePerKmText(const DetailPricingFigures& figures, std::optional<double> distanceMeters)
{
    if (!figures.hasRatePerKm || !distanceMeters || *distanceMeters <= 0)
        return kDash;
    return formatFixed(figures.total / (*distanceMeters / 1000.0), 2);
}

// The two formatters can differ in the last digit, so planned, actual and variance figures of one
// work order should be given the same `completed` value.
QString formatKilometres(double km, bool completed, Language language)
{
    return (completed ? formatTruncatedDecimal(km, 2) : formatFixed(km, 2)) + sharedTexts::km.pick(language);
}

QString actualDistanceStatusText(TripActualDistanceStatus status, Language language)
{
    switch (status) {
    case TripActualDistanceStatus::available:
        return kDash;
    case TripActualDistanceStatus::unlinked:
        return TextPair{"Unlinked", "Без връзка"}.pick(language);
    default:
        return enumLabel(status, language);
    }
}

// Writes both ends on the Sofia clock. An end at exactly midnight is shown a minute earlier, so a
// window that closes at 00:00 reads 23:59 of the day it covers and not the next date.
QString formatActualKmWindow(Instant start, Instant end, Language language)
{
    const Instant startWall = utcToSofiaWallTime(start);
    Instant endWall = utcToSofiaWallTime(end);
    const std::int64_t micros = endWall.microsSinceEpoch();
    const std::int64_t day = 86400 * kMicrosPerSecond;
    // The remainder is taken twice because `%` keeps the sign of a negative number, as micros
    // before 1970 are.
    const bool midnight = ((micros % day) + day) % day == 0;
    // The end must lie after the start; otherwise an empty window at midnight would be shown
    // ending before it began.
    if (end.toUtc() > start.toUtc() && midnight)
        endWall = endWall.addMicros(-kMicrosPerMinute);
    const QString pattern = QStringLiteral("dd MMM yyyy, HH:mm");
    // The month's short name in the interface language.
    const QLocale locale = componentLocale(language);
    // Each end takes the abbreviation of its own unshifted instant, as a window across a clock
    // change has a different one at either end.
    return locale.toString(wallFields(startWall), pattern) + QStringLiteral(" BG (") + sofiaZoneAbbreviation(start)
        + QStringLiteral(") -> ") + locale.toString(wallFields(endWall), pattern) + QStringLiteral(" BG (")
        + sofiaZoneAbbreviation(end) + u')';
}

// The variance is actual minus planned, so 530 km driven on 500 planned gives 30, and it exists
// only when both are known.
PlannedVsActual plannedVsActual(const Trip& trip, const std::optional<TripActualDistanceResult>& gps,
    std::optional<double> plannedDistanceKm)
{
    PlannedVsActual f;
    f.completed = isTripCompleted(trip);
    // Once there is a GPS result, the stored distance is not used, even if that result has no
    // distance; the actual figure then stays missing and the status explains it.
    if (gps) {
        f.status = gps->status;
        if (gps->actual_distance_meters)
            f.actualKm = *gps->actual_distance_meters / 1000.0;
    } else if (trip.actualDistance && std::isfinite(*trip.actualDistance) && *trip.actualDistance >= 0) {
        // Whether a stored distance is still current is the GPS area's to say; until it says,
        // the stored one shows.
        f.actualKm = *trip.actualDistance / 1000.0;
    }
    // The distance passed in wins even when it is zero, whereas the stored total counts only above
    // zero.
    if (plannedDistanceKm)
        f.plannedKm = plannedDistanceKm;
    else if (trip.totalDistance && *trip.totalDistance > 0)
        f.plannedKm = *trip.totalDistance / 1000.0;
    if (f.plannedKm && f.actualKm)
        f.varianceKm = *f.actualKm - *f.plannedKm;
    return f;
}

// A GPS result without a distance is enough, since its status is worth showing, and so is a
// completed work order with no figures.
bool showsPlannedVsActual(const Trip& trip, const std::optional<TripActualDistanceResult>& gps,
    std::optional<double> plannedDistanceKm)
{
    return isTripCompleted(trip) || gps || plannedDistanceKm || trip.totalDistance
        || (trip.actualDistance && *trip.actualDistance >= 0);
}

QString varianceText(const PlannedVsActual& figures, Language language)
{
    if (!figures.varianceKm)
        return kDash;
    // The kilometre text of a value that rounds to nothing carries no sign.
    const QString text = formatKilometres(*figures.varianceKm, figures.completed, language);
    // The formatter writes no plus of its own, so one is added to make a longer drive than planned
    // stand out from a shorter one.
    return (*figures.varianceKm > 0 && !text.startsWith(u'-') ? QStringLiteral("+") : QString()) + text;
}

// Appends items in display order and leaves out those without a value. The truck comes from the
// work order, so it can appear without any GPS result.
QList<GpsDetailItem> gpsDetailItems(const Trip& trip, const std::optional<TripActualDistanceResult>& gps, Language language)
{
    QList<GpsDetailItem> items;
    if (gps && notBlank(gps->provider_label))
        items.append({QStringLiteral("provider"), {"GPS provider", "GPS доставчик"}, *gps->provider_label});
    if (!trip.truckPlateNumber.trimmed().isEmpty())
        items.append({QStringLiteral("truck"), {"Linked truck", "Свързан камион"}, trip.truckPlateNumber.trimmed()});
    if (!gps)
        return items;
    if (notBlank(gps->provider_vehicle_name))
        items.append({QStringLiteral("vehicle"), {"GPS vehicle", "GPS превозно средство"}, *gps->provider_vehicle_name});
    // A range needs both its ends; with only one known the item is left out, as with the odometer
    // below.
    if (gps->query_start_at && gps->query_end_at)
        items.append({QStringLiteral("window"), {"Actual-km window", "Прозорец за реалните км"},
            formatActualKmWindow(*gps->query_start_at, *gps->query_end_at, language)});
    if (gps->start_odometer_km && gps->end_odometer_km)
        items.append({QStringLiteral("odometer"), {"Odometer range", "Диапазон километраж"},
            formatFixed(*gps->start_odometer_km, 2) + QStringLiteral(" km -> ") + formatFixed(*gps->end_odometer_km, 2)
                + QStringLiteral(" km")});
    if (gps->fuel_consumed_liters)
        items.append({QStringLiteral("fuel_used"), {"Fuel used", "Изразходвано гориво"},
            formatFixed(*gps->fuel_consumed_liters, 1) + QStringLiteral(" L")});
    if (gps->fuel_consumption_l_per_100_km)
        items.append({QStringLiteral("fuel_consumption"), {"Fuel consumption", "Разход на гориво"},
            formatFixed(*gps->fuel_consumption_l_per_100_km, 1) + QStringLiteral(" L/100 km")});
    if (notBlank(gps->source))
        items.append({QStringLiteral("source"), {"Data source", "Източник на данните"}, QString(*gps->source).replace(u'_', u' ')});
    return items;
}

// A distance or time of zero normally counts as not known and is left missing. It counts as a real
// zero only when everything points to two stops at one place: both figures zero, equal valid
// coordinates, no toll, route points present, and no manipulation points or violations.
RouteLegSummary legSummaryBetween(const TripActivity& stop, const TripActivity& next)
{
    const bool noDriving = stop.distanceToNext == 0.0 && stop.timeToNext == 0 && sameValidPlace(stop, next)
        && (!stop.tollCostToNext || *stop.tollCostToNext == 0.0) && stop.routePointsToNext
        && (!stop.routeManipulationPointsToNext || stop.routeManipulationPointsToNext->isEmpty())
        && (!stop.routeViolationsToNext || stop.routeViolationsToNext->isEmpty());
    RouteLegSummary leg;
    if (noDriving || (std::isfinite(stop.distanceToNext) && stop.distanceToNext > 0))
        leg.distanceMeters = stop.distanceToNext;
    if (noDriving || stop.timeToNext > 0)
        leg.drivingSeconds = stop.timeToNext;
    // A toll of zero is a valid figure here, unlike a zero distance; an error, a negative or a
    // non-finite toll leaves it missing.
    if (!stop.tollErrorToNext && stop.tollCostToNext && std::isfinite(*stop.tollCostToNext) && *stop.tollCostToNext >= 0)
        leg.tollEuro = stop.tollCostToNext;
    return leg;
}

// Each figure is summed on its own, and one leg without it makes that total missing, so a partial
// sum is never passed off as the whole. Legs of 10000 m, none and 5000 m give no distance, while
// their times may still add up. An empty list gives zeros, which isEmptyLegSummary does not count
// as empty.
RouteLegSummary sumRouteLegSummaries(const QList<RouteLegSummary>& legs)
{
    RouteLegSummary total;
    total.distanceMeters = 0.0;
    total.drivingSeconds = 0;
    total.tollEuro = 0.0;
    for (const RouteLegSummary& leg : legs) {
        total.distanceMeters = total.distanceMeters && leg.distanceMeters ? std::optional(*total.distanceMeters + *leg.distanceMeters) : std::nullopt;
        total.drivingSeconds = total.drivingSeconds && leg.drivingSeconds ? std::optional(*total.drivingSeconds + *leg.drivingSeconds) : std::nullopt;
        total.tollEuro = total.tollEuro && leg.tollEuro ? std::optional(*total.tollEuro + *leg.tollEuro) : std::nullopt;
    }
    return total;
}

bool isEmptyLegSummary(const RouteLegSummary& summary)
{
    return !summary.distanceMeters && !summary.drivingSeconds && !summary.tollEuro;
}

// Missing figures are skipped, not written as dashes, so an empty summary gives an empty text.
QString legSummaryText(const RouteLegSummary& summary, Language language)
{
    QStringList parts;
    if (summary.distanceMeters)
        parts << formatDetailDistance(summary.distanceMeters, language);
    if (summary.drivingSeconds)
        parts << formatTripDuration(summary.drivingSeconds, language);
    // The toll as the route's totals above it write it (20,50 € in Bulgarian).
    if (summary.tollEuro)
        parts << formatEuro(*summary.tollEuro, language);
    return parts.join(QStringLiteral(" · "));
}

// Finds the instants at which the zone's clock shows this wall time. There is none when the clock
// skips it, and two when it is set back: 03:30 in Sofia on the autumn night is both 00:30 UTC (+3)
// and 01:30 UTC (+2). `instant` takes the later and `earliest` the first. An invalid zone also
// gives no instant.
ZonedWallTime resolveZonedLocalTime(Instant wall, const QTimeZone& zone)
{
    ZonedWallTime result;
    if (!zone.isValid())
        return result;
    const std::int64_t wallSeconds = wall.microsSinceEpoch() / kMicrosPerSecond;
    // The part below a second is set aside, as offsets are whole seconds, and added back to the
    // results.
    const std::int64_t wallRest = wall.microsSinceEpoch() % kMicrosPerSecond;
    // A transition moves the offset by at most a day; the offsets a day either side are every
    // offset this wall time can have.
    QList<int> offsets;
    for (std::int64_t probe : {wallSeconds - 86400, wallSeconds, wallSeconds + 86400}) {
        const int offset = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(probe, QTimeZone::utc()));
        if (!offsets.contains(offset))
            offsets.append(offset);
    }
    QList<std::int64_t> candidates;
    for (int offset : offsets) {
        const std::int64_t utc = wallSeconds - offset;
        // An offset counts only if the zone really uses it at the instant it leads to. In the hour
        // skipped in spring neither offset passes, which leaves the list empty.
        if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc())) == offset && !candidates.contains(utc))
            candidates.append(utc);
    }
    if (candidates.isEmpty())
        return result;
    result.ambiguous = candidates.size() > 1;
    const std::int64_t later = *std::max_element(candidates.begin(), candidates.end());
    const std::int64_t first = *std::min_element(candidates.begin(), candidates.end());
    result.instant = Instant::fromUtcMicros(later * kMicrosPerSecond + wallRest);
    result.earliest = Instant::fromUtcMicros(first * kMicrosPerSecond + wallRest);
    return result;
}

QString stopTimeZoneText(const TripActivity& stop)
{
    if (stop.timeType == TimeType::none || !stop.timeZone)
        return {};
    // A slot is described by its end, so across a clock change the offset shown is the one in
    // force when the slot closes.
    const Instant reference = stop.timeType == TimeType::slot && stop.slotEndTime ? *stop.slotEndTime : stop.dateTime;
    const QString name = *stop.timeZone;
    // Checked before the zone is built, so an unknown name gets its own text and is not reported
    // as an invalid local time.
    if (!isKnownTimeZone(name))
        return QStringLiteral("Timezone unresolved");
    const QTimeZone zone(name.trimmed().toUtf8());
    const ZonedWallTime resolved = resolveZonedLocalTime(reference, zone);
    if (!resolved.instant)
        return name + QStringLiteral(" - invalid local time");
    const QDateTime at = resolved.instant->toDateTime();
    QString text = name + QStringLiteral(" - ") + zone.abbreviation(at) + QStringLiteral(" (")
        + formatUtcOffset(zone.offsetFromUtc(at)) + u')';
    // Matches resolveZonedLocalTime, whose `instant` is the later of the two, so the abbreviation
    // and offset above belong to that one.
    if (resolved.ambiguous)
        text += QStringLiteral(" - later standard-time occurrence");
    return text;
}

// The stop's time is already on its own clock, so it is printed unconverted and the zone only
// follows as text, as in "08:00 – 10:00 • " and the zone. A stop without a time type shows its
// date alone.
QString stopScheduleText(const TripActivity& stop, Language language)
{
    const QString date = datePart(stop.dateTime, language);
    const QString time = timePart(stop.dateTime);
    QString text;
    switch (stop.timeType) {
    case TimeType::none:
        text = date;
        break;
    case TimeType::slot:
        text = date + QStringLiteral(", ") + time;
        if (stop.slotEndTime)
            text += QStringLiteral(" – ") + timePart(*stop.slotEndTime);
        break;
    case TimeType::deadline:
        text = date + QStringLiteral(", ") + TextPair{"deadline ", "краен срок "}.pick(language) + time;
        break;
    default:
        text = date + QStringLiteral(", ") + time;
        break;
    }
    const QString zone = stopTimeZoneText(stop);
    if (!zone.isEmpty())
        text += QStringLiteral(" • ") + zone;
    return text;
}

// A completed stop without an effective arrival falls back to its scheduled time, so a result does
// not prove that an arrival was recorded.
std::optional<Instant> stopCompletionTime(const TripActivity& stop)
{
    if (!stop.isCompleted)
        return std::nullopt;
    if (const auto arrival = effectiveArrivalTime(stop))
        return arrival;
    return stop.dateTime;
}

QString formatDetailDateTime(Instant instant, Language language)
{
    // A UTC instant is shown on the Bulgarian clock; a wall-clock one as it reads.
    const Instant wall = instant.isUtc() ? utcToSofiaWallTime(instant) : instant;
    return componentLocale(language).toString(wallFields(wall), QStringLiteral("dd MMM yyyy, HH:mm"));
}

QString formatDetailStamp(Instant instant, Language language)
{
    const Instant wall = instant.isUtc() ? utcToSofiaWallTime(instant) : instant;
    // The quoted part of the Bulgarian pattern is literal text; the quotes keep it from being read
    // as format letters.
    const QString pattern = language == Language::english ? QStringLiteral("MMM d, yyyy, HH:mm") : QStringLiteral("d.MM.yyyy 'г.', HH:mm");
    return componentLocale(language).toString(wallFields(wall), pattern);
}

// The truck's plate always takes the first line, even when empty; the other lines appear only when
// they have text.
QString vehicleClipboardText(const Trip& trip)
{
    QStringList lines{trip.truckPlateNumber};
    for (const auto& value : {trip.trailerPlateNumber, trip.driverName, trip.driverPhone})
        if (value && !value->isEmpty())
            lines << *value;
    return lines.join(u'\n');
}

// The work order's own number wins whenever it is set, even to an empty text; the pricing's number
// serves only when it is absent.
QString detailSupplierOrderNumber(const Trip& trip)
{
    if (trip.supplierOrderNumber)
        return *trip.supplierOrderNumber;
    if (trip.pricingConfiguration && trip.pricingConfiguration->supplierOrderNumber)
        return *trip.pricingConfiguration->supplierOrderNumber;
    return {};
}

} // namespace quorvane
