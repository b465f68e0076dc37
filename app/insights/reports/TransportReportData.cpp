/*
 * Holds the rules that turn one work order into report values: its date, scope, route, distance,
 * labels, exception flags and money. The functions keep no state and read what they need from
 * their arguments and the constant tables here. The assembly first uses the date, period and scope
 * tests to select orders, then calls buildTransportReportRow, which combines the date, route and
 * distance helpers with amounts gathered elsewhere. The labels and flags are worked out from the
 * order or the finished row in the language asked for.
 */
#include "insights/reports/TransportReportData.h"

#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/TripRevenue.h"

#include <algorithm>
#include <array>

namespace quorvane {

namespace {

struct TransportKind {
    const char* key;
    TextPair description;
};

// Read by enumIndex of the report type, so the entries must stay in the order of the enumerators.
// A moved entry would give one kind the key and description of another.
constexpr std::array kTransportKinds{
    TransportKind{"truck_work_order_ledger",
        {"Income and costs for one truck or the whole fleet, including Finance expenses, note adjustments, and excluded documents.",
            "Приходи и разходи за един камион или целия автопарк, включително разходи от „Финанси“, корекции с известия и изключени документи."}},
    TransportKind{"fleet_distance_work_order_activity",
        {"Per-truck order counts, planned and GPS-backed actual kilometres, coverage, variance, and averages.",
            "По камион: брой поръчки, планирани и GPS реални километри, покритие, отклонение и средни стойности."}},
    TransportKind{"driver_work_order_activity",
        {"Assigned, completed, active, and cancelled orders with planned and actual kilometres per driver.",
            "Назначени, завършени, активни и анулирани поръчки с планирани и реални километри по шофьор."}},
    TransportKind{"work_order_profitability",
        {"Per-order results and truck, customer, and route breakdowns with recorded and projected margins kept separate.",
            "Резултати по поръчка и разбивки по камион, клиент и маршрут с отделни записани и прогнозни маржове."}},
    TransportKind{"work_order_register",
        {"Detailed period register with assignments, route, dates, status, distance, revenue, and exception flags.",
            "Подробен регистър за периода с назначения, маршрут, дати, статус, дистанция, приход и изключения."}},
};

constexpr TextPair kFleetTitle{"Fleet Income & Cost Overview", "Обобщение на приходи и разходи за автопарка"};
// Also serves as a marker: transportRouteText returns it when no address is known, and
// transportExceptionFlags compares against it to report a missing route.
constexpr QStringView kNoRoute = u"—";

bool blank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

QString orderCurrency(const Trip& trip)
{
    if (trip.pricingConfiguration && !trip.pricingConfiguration->currency.trimmed().isEmpty())
        return trip.pricingConfiguration->currency;
    return u"EUR"_qs;
}

// The same id, else the same name apart from case and blanks; nothing wanted matches everything.
bool partyMatches(const std::optional<QString>& wantedId, const std::optional<QString>& wantedName,
    const std::optional<QString>& id, const std::optional<QString>& name)
{
    const QString wid = wantedId.value_or(QString()).trimmed();
    const QString wname = wantedName.value_or(QString()).trimmed().toLower();
    if (wid.isEmpty() && wname.isEmpty())
        return true;
    // An id that differs does not settle the matter: the name below can still match. If only an id
    // is wanted, the empty name matches nothing and the id decides alone.
    if (!wid.isEmpty() && wid == id.value_or(QString()).trimmed())
        return true;
    return !wname.isEmpty() && wname == name.value_or(QString()).trimmed().toLower();
}

// A missing, zero or negative amount counts as 0, so it cannot lower a cost sum.
double positive(const std::optional<double>& value)
{
    return value && *value > 0 ? *value : 0;
}

// The price agreed for the order, in its own currency. The forwarder flag is tested before the
// pricing type, so a forwarder's supplier price wins even with kilometre pricing. Otherwise 800 km
// at 1.2 give 960, and the remaining types use the flat rate.
double pricingAmount(const Trip& trip)
{
    if (!trip.pricingConfiguration)
        return 0;
    const PricingConfiguration& pricing = *trip.pricingConfiguration;
    if (pricing.isForwarder)
        return pricing.supplierPrice;
    if (pricing.pricingType == PricingType::kilometerBased)
        return pricing.totalKilometers * pricing.pricePerKilometer;
    return pricing.ratePrice;
}

} // namespace

// The fleet flag matters for the truck ledger kind only; with any other kind it is ignored.
QString transportReportKey(TransportReportType type, bool fleetOverview)
{
    if (type == TransportReportType::truckWorkOrderLedger && fleetOverview)
        return u"fleet_income_cost_overview"_qs;
    return QString::fromLatin1(kTransportKinds[enumIndex(type)].key);
}

QString transportReportTitle(TransportReportType type, bool fleetOverview, ReportLanguage language)
{
    if (type == TransportReportType::truckWorkOrderLedger && fleetOverview)
        return reportText(language, kFleetTitle);
    return enumLabel(type, reportTextLanguage(language));
}

QString transportReportDescription(TransportReportType type, Language language)
{
    return kTransportKinds[enumIndex(type)].description.pick(language);
}

// The earliest loading stop dates the order, even when another stop comes before it; without a
// loading the earliest stop does, and without stops the creation time. Times are compared, so the
// order of the stops in the list does not matter. The basis goes along so the report can show
// where the date came from.
TransportReportDate transportReportDate(const Trip& trip)
{
    std::optional<Instant> loading;
    std::optional<Instant> earliest;
    for (const TripActivity& stop : trip.activities) {
        if (!earliest || stop.dateTime < *earliest)
            earliest = stop.dateTime;
        if (stop.type == TripActivityType::loading && (!loading || stop.dateTime < *loading))
            loading = stop.dateTime;
    }
    if (loading)
        return {*loading, u"loading"_qs};
    if (earliest)
        return {*earliest, u"activity"_qs};
    return {trip.createdAt, u"created"_qs};
}

QString transportDateBasisLetter(const QString& basis, ReportLanguage language)
{
    if (basis == u"loading")
        return reportText(language, {"L", "Т"});
    if (basis == u"activity")
        return reportText(language, {"A", "Д"});
    // Covers "created" and every basis not named above.
    return reportText(language, {"C", "С"});
}

// Both end days belong to the period, and the day is the one in Sofia: 22:30 UTC on 31 January is
// already 1 February there and falls in February.
bool isInTransportReportPeriod(const Instant& reportDate, const ReportPeriod& period)
{
    const QDate day = sofiaCalendarDay(reportDate);
    return day >= period.start && day <= period.end;
}

// The truck matches by id or by normalized plate, either being enough, and a request naming
// neither takes every truck. Driver and customer must match as well; each of them accepts
// everything when the request leaves it blank.
bool matchesTransportScope(const TransportReportRequest& request, const Trip& trip)
{
    const QString wantedId = request.truckId.value_or(QString()).trimmed();
    const QString wantedPlate = normalizePlateNumber(request.truckLabel.value_or(QString()));
    bool truck = wantedId.isEmpty() && wantedPlate.isEmpty();
    if (!truck && !wantedId.isEmpty() && wantedId == trip.truckId.value_or(QString()))
        truck = true;
    if (!truck && !wantedPlate.isEmpty() && wantedPlate == normalizePlateNumber(trip.truckPlateNumber))
        truck = true;
    return truck && partyMatches(request.driverId, request.driverName, trip.driverId, trip.driverName)
        && partyMatches(request.customerId, request.customerName, trip.customerId, trip.customerName);
}

// Uses the first and last stop as stored, without sorting by time, and ignores the stops between.
// Stops in Sofia, Plovdiv and Varna give "Sofia -> Varna"; equal ends, or a single known one, give
// just that address.
QString transportRouteText(const Trip& trip)
{
    if (trip.activities.isEmpty())
        return kNoRoute.toString();
    const QString first = trip.activities.first().address.trimmed();
    const QString last = trip.activities.last().address.trimmed();
    if (first.isEmpty() && last.isEmpty())
        return kNoRoute.toString();
    if (first == last || last.isEmpty())
        return first;
    if (first.isEmpty())
        return last;
    return first + u" -> "_qs + last;
}

double transportPlannedKm(const Trip& trip)
{
    // A stored total wins even when it is 0; the legs are added up only when there is none. Legs
    // of 120000 and 80000 metres give 200 km.
    if (trip.totalDistance)
        return *trip.totalDistance / 1000;
    double metres = 0;
    for (const TripActivity& stop : trip.activities)
        metres += stop.distanceToNext;
    return metres / 1000;
}

QString transportTruckLabel(const Trip& trip, ReportLanguage language)
{
    const QString plate = trip.truckPlateNumber.trimmed();
    return plate.isEmpty() ? reportText(language, {"Unassigned truck", "Без камион"}) : plate;
}

QString transportDriverLabel(const Trip& trip, ReportLanguage language)
{
    return blank(trip.driverName) ? reportText(language, {"Unassigned driver", "Без шофьор"}) : trip.driverName->trimmed();
}

QString transportCustomerLabel(const Trip& trip, ReportLanguage language)
{
    return blank(trip.customerName) ? reportText(language, {"Unknown customer", "Неизвестен клиент"}) : trip.customerName->trimmed();
}

QString transportStatusLabel(const Trip& trip, ReportLanguage language)
{
    switch (parseTripStatus(trip.status)) {
    case TripStatusEnum::draft:
        return reportText(language, {"Draft", "Чернова"});
    case TripStatusEnum::inProgress:
        return reportText(language, {"In progress", "В изпълнение"});
    case TripStatusEnum::completed:
        return reportText(language, {"Completed", "Завършена"});
    case TripStatusEnum::cancelled:
        return reportText(language, {"Cancelled", "Анулирана"});
    // Leaves the switch for the return below it, which also answers for any value without a case
    // of its own.
    case TripStatusEnum::active:
        break;
    }
    return reportText(language, {"Active", "Активна"});
}

// The flags come in a fixed order, and one order can carry several. For truck, driver and customer
// either an id or a name (for the truck, a plate) is enough to avoid the flag.
QList<QString> transportExceptionFlags(const TransportReportRow& row, const ReportPeriod& period, ReportLanguage language)
{
    const Trip& trip = row.trip;
    const TripStatusEnum status = parseTripStatus(trip.status);
    const bool cancelled = status == TripStatusEnum::cancelled;
    QList<QString> flags;
    if (blank(trip.truckId) && trip.truckPlateNumber.trimmed().isEmpty())
        flags.append(reportText(language, {"Missing truck", "Липсва камион"}));
    if (blank(trip.driverId) && blank(trip.driverName))
        flags.append(reportText(language, {"Unassigned driver", "Без шофьор"}));
    if (blank(trip.customerId) && blank(trip.customerName))
        flags.append(reportText(language, {"Missing customer", "Липсва клиент"}));
    if (row.route == kNoRoute)
        flags.append(reportText(language, {"Missing route", "Липсва маршрут"}));
    // A cancelled order is not expected to have been driven, so neither this flag nor the overdue
    // one applies to it.
    if (!cancelled && !row.hasActualDistance)
        flags.append(reportText(language, {"No actual distance", "Липсва реална дистанция"}));
    // Measured against the end of the period and not today's date: in a January report, an open
    // order due on 31 January is overdue and one due on 1 February is not. The same report
    // therefore gives the same flag whenever it is run.
    if (trip.estimatedCompletion && sofiaCalendarDay(*trip.estimatedCompletion) <= period.end && !cancelled
        && status != TripStatusEnum::completed)
        flags.append(reportText(language, {"Overdue", "Просрочена"}));
    return flags;
}

QString transportRowCountLabel(qsizetype count, ReportLanguage language)
{
    if (language == ReportLanguage::bulgarian)
        return QString::number(count) + u" реда"_qs;
    return QString::number(count) + (count == 1 ? u" row"_qs : u" rows"_qs);
}

TransportReportRow buildTransportReportRow(const Trip& trip, const QString& reportingCurrency, const TransportRowSources& sources)
{
    TransportReportRow row;
    row.trip = trip;
    const TransportReportDate date = transportReportDate(trip);
    row.reportDate = date.date;
    row.dateBasis = date.basis;
    row.route = transportRouteText(trip);
    row.plannedKm = transportPlannedKm(trip);
    row.actualKm = sources.actualKm;
    row.hasActualDistance = sources.actualKm.has_value();
    row.invoiceStatus = sources.invoiceStatus;
    // A cancelled order keeps its date, route, distances and invoice status, but the revenue and
    // costs are left at their initial values, even if the ledger has revenue for it.
    if (parseTripStatus(trip.status) == TripStatusEnum::cancelled)
        return row;
    const QString currency = orderCurrency(trip);
    auto toReporting = [&](double amount) { return convertCurrency(currency, reportingCurrency, amount); };
    const bool forwarded = isForwardedTrip(trip);
    if (sources.ledgerRevenue) {
        // Taken without conversion, so the caller must pass it in the reporting currency.
        row.revenue = *sources.ledgerRevenue;
    } else {
        // Possible revenues by preference, the first one above 0 being used. For a forwarded order
        // with a supplier price of 0 and a pricing amount of 900, the 0 is passed over and the
        // revenue is 900.
        QList<double> candidates;
        if (forwarded) {
            if (trip.supplierPrice)
                candidates.append(*trip.supplierPrice);
            else if (trip.pricingConfiguration)
                candidates.append(trip.pricingConfiguration->supplierPrice);
        }
        candidates.append(pricingAmount(trip));
        candidates.append(tripCarrierCost(trip));
        const auto found = std::find_if(candidates.cbegin(), candidates.cend(), [](double v) { return v > 0; });
        // With no positive candidate the pricing amount stands as it is, be it zero or negative.
        row.revenue = toReporting(found != candidates.cend() ? *found : pricingAmount(trip));
    }
    // The carrier's price is a cost only when the order was forwarded, and a negative one is
    // raised to 0.
    const double carrier = forwarded ? std::max(0.0, tripCarrierCost(trip)) : 0;
    // The linked expenses are added outside the conversion because the assembly has already
    // converted them. In a single currency, fuel of 300, driver earnings of 150 and linked
    // expenses of 50 give 500.
    row.recordedCost = toReporting(carrier + positive(trip.fuelCost) + positive(trip.driverEarnings)) + sources.linkedExpenses;
    double tolls = 0;
    for (const TripActivity& stop : trip.activities)
        tolls += stop.tollCostToNext.value_or(0);
    // Tolls and estimated fuel are both in the order's currency, so they are converted together.
    // They stay apart from the recorded cost so that recorded and projected margins can be shown
    // separately.
    row.estimatedCost = toReporting(tolls + sources.estimatedFuel);
    return row;
}

} // namespace quorvane
