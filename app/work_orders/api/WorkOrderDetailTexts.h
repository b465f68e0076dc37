#pragma once

// The texts and figures of a work order's detail, without widgets: money, distance and duration,
// the planned-against-GPS kilometres, the stops' schedule and time zone, the legs between stops,
// and what the vehicle row copies. Every function is pure; a missing value has a fixed text.

#include "core/format/DateTimeFormat.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripActualDistanceResult.h"
#include "work_orders/api/PlannedRouteBreakdown.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quorvane {

// Only letter case is ignored (no trimming); anything unknown reads as active.
TripStatus tripStatusFromText(QStringView text);

// "1250.00 EUR": two decimals, half away from zero, no grouping.
QString formatDetailMoney(double amount, const QString& currency);
// Metres as kilometres with up to two decimals in the language's number format, " km"; "—" for none.
QString formatDetailDistance(std::optional<double> meters, Language language);
// "1h 1m", "1h", "2m", "59s", "N/A" below one second; "—" for none.
QString formatTripDuration(std::optional<qint64> seconds, Language language);

// The money of a work order as the pricing tiles show it.
struct DetailPricingFigures {
    bool forwarded = false;
    QString currency;
    double total = 0;
    double supplierAmount = 0;
    double carrierCost = 0;
    double profit = 0;
    bool hasAmounts = false;
    bool hasRatePerKm = false;
    // Nothing to show at all: read-only, with no distance, duration, pricing or prices.
    bool empty = false;
};
DetailPricingFigures detailPricingFigures(const Trip& trip, bool editable);
// The money text, or "—" while the work order has no amounts.
QString detailAmountText(const DetailPricingFigures& figures, double amount);
// Price per kilometre with two decimals, "—" without a rate.
QString detailRatePerKmText(const DetailPricingFigures& figures, std::optional<double> distanceMeters);

// A completed work order's kilometres are cut to two decimals without trailing zeros; any other
// work order's are rounded to exactly two decimals.
QString formatKilometres(double km, bool completed, Language language = Language::english);
QString actualDistanceStatusText(TripActualDistanceStatus status, Language language);
// "19 Jan 2026, 23:00 BG (EET) -> 19 Jan 2026, 23:59 BG (EET)", the months named in `language`; an
// end at Bulgarian midnight reads as 23:59 of the day before.
QString formatActualKmWindow(Instant start, Instant end, Language language = Language::english);

struct PlannedVsActual {
    std::optional<double> plannedKm;
    std::optional<double> actualKm;
    std::optional<double> varianceKm;
    TripActualDistanceStatus status = TripActualDistanceStatus::missingGpsData;
    bool completed = false;
};
// `trip` is the work order as the detail shows it.
PlannedVsActual plannedVsActual(const Trip& trip, const std::optional<TripActualDistanceResult>& gps,
    std::optional<double> plannedDistanceKm);
bool showsPlannedVsActual(const Trip& trip, const std::optional<TripActualDistanceResult>& gps,
    std::optional<double> plannedDistanceKm);
QString varianceText(const PlannedVsActual& figures, Language language = Language::english);

struct GpsDetailItem {
    // Which line it is, for the icon: "provider", "truck", "vehicle", "window", "odometer",
    // "fuel_used", "fuel_consumption", "source".
    QString key;
    TextPair label;
    QString value;
};
QList<GpsDetailItem> gpsDetailItems(const Trip& trip, const std::optional<TripActualDistanceResult>& gps,
    Language language = Language::english);

// The leg from `stop` to `next` as stored on `stop`; a leg between two stops at one place keeps
// its zero distance and time.
RouteLegSummary legSummaryBetween(const TripActivity& stop, const TripActivity& next);
// Each total is absent once one leg lacks it.
RouteLegSummary sumRouteLegSummaries(const QList<RouteLegSummary>& legs);
bool isEmptyLegSummary(const RouteLegSummary& summary);
// "310 km · 3h 10m · 42.50 EUR" parts of a leg card, each only when known.
QString legSummaryText(const RouteLegSummary& summary, Language language);

// The UTC instant(s) at which `zone`'s clock reads `wall` (its fields; the flag is ignored): none
// in a skipped hour, the later one of a repeated hour (`earliest` holds the first one).
struct ZonedWallTime {
    std::optional<Instant> instant;
    std::optional<Instant> earliest;
    bool ambiguous = false;
};
ZonedWallTime resolveZonedLocalTime(Instant wall, const QTimeZone& zone);

// "12 Mar 2026, 08:00 – 10:00 • Europe/Berlin - CET (UTC+1)" and the other time types.
QString stopScheduleText(const TripActivity& stop, Language language);
QString stopTimeZoneText(const TripActivity& stop);
std::optional<Instant> stopCompletionTime(const TripActivity& stop);
// "dd MMM yyyy, HH:mm" of a wall-clock or UTC instant, in the language's month names.
QString formatDetailDateTime(Instant instant, Language language);

// The date skeleton "yMMMd" with "Hm" of the language, on the Bulgarian clock: "Dec 20, 2026, 03:05",
// "20.12.2026 г., 03:05".
QString formatDetailStamp(Instant instant, Language language);

// Truck plate (always, even when empty), then trailer, driver and phone when present, one a line.
QString vehicleClipboardText(const Trip& trip);
// The supplier order of a forwarded work order: its own number, else the pricing's when it has none.
QString detailSupplierOrderNumber(const Trip& trip);

} // namespace quorvane
