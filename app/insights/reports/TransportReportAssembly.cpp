/*
 * Gathers the data behind one transport report and turns it into rows ready for display. All
 * orders are read first; for the truck ledger kind the finance ledger is read next, because its
 * order entries decide which orders appear. The other kinds select by report date and scope.
 * Linked expenses, actual distances and fuel estimates are then collected in hashes keyed by order
 * id, and a last pass hands each order its share through buildTransportReportRow. The reads depend
 * on one another in this order: distances and estimates are asked for the selected orders alone.
 */
#include "insights/reports/TransportReportAssembly.h"

#include "core/runtime/AwaitEvery.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/TripRevenue.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace quorvane {

namespace {

constexpr double kLitresPer100Km = 30;
constexpr double kFallbackPricePerLitre = 1.5;
constexpr int kEstimatesInFlight = 4;

bool blankText(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// Without a pricing configuration, or when normalizing leaves nothing, the order counts as EUR, so
// the price lookup is always given a currency.
QString orderCurrencyOf(const Trip& trip)
{
    QString currency;
    if (trip.pricingConfiguration)
        currency = trip.pricingConfiguration->currency;
    currency = normalizeCurrencyCode(currency);
    return currency.isEmpty() ? u"EUR"_qs : currency;
}

// The state the workers of one estimateFuelCosts call share through a shared_ptr. The results list
// is as long as the orders list, and a result sits at the index of its order.
struct EstimateRun {
    QList<Trip> orders;
    QList<double> results;
    qsizetype next = 0;
    // Once an estimate failed no worker takes another order: the failure goes on as soon as the
    // estimates under way have ended, not after every order left has been priced.
    bool failed = false;
};

// Takes the next order from the shared position until none is left; between two waits a step
// runs alone on the thread, so the position needs no lock.
QCoro::Task<void> estimateWorker(TransportFuelCostEstimator& estimator, std::shared_ptr<EstimateRun> run)
{
    while (!run->failed && run->next < run->orders.size()) {
        // The index is taken and moved on before the wait below, so two workers never price the
        // same order.
        const qsizetype index = run->next++;
        QCoro::Task<double> estimating = estimator.estimate(run->orders[index]);
        try {
            run->results[index] = co_await std::move(estimating);
        } catch (...) {
            // Set before the exception leaves, so that the other workers see it when they next
            // test the loop condition.
            run->failed = true;
            throw;
        }
    }
}

// Turns the excluded documents into report rows. The sign from documentSign is applied to net, VAT
// and gross alike, and the line item types are listed once each, in the order they first appear.
QList<TransportExcludedDocument> excludedRows(const QList<VehicleReportRow>& scoped)
{
    QList<TransportExcludedDocument> rows;
    for (const VehicleReportRow& s : scoped) {
        const double sign = documentSign(s.document);
        QStringList categories;
        for (const InvoiceLineItem& line : s.document.items) {
            const QString type = line.itemType.value_or(QString()).trimmed();
            if (!type.isEmpty() && !categories.contains(type))
                categories.append(type);
        }
        rows.append({sofiaCalendarDay(s.document.issueDate), s.document.number, s.document.clientName,
            effectivePaymentType(s.document) == PaymentType::debit, categories.join(u", "_qs), s.net * sign, s.vat * sign, s.gross * sign});
    }
    // Size counts here, not sign: a row of -500 comes before one of 300. Rows of equal size keep
    // the order they were read in.
    std::stable_sort(rows.begin(), rows.end(),
        [](const TransportExcludedDocument& a, const TransportExcludedDocument& b) { return std::abs(a.gross) > std::abs(b.gross); });
    return rows;
}

} // namespace

QCoro::Task<QHash<QString, TripActualDistanceResult>> TransportReportSources::gpsActuals(QList<QString>)
{
    co_return QHash<QString, TripActualDistanceResult>{};
}

// Planned kilometres times consumption times price: 500 km at the fallback price give 500 / 100 *
// 30 * 1.5 = 225. The countries are those named in the stops' toll data, so an order without such
// data gets the fallback price, and one without planned distance costs 0 and asks for no prices.
QCoro::Task<double> TransportFuelCostEstimator::estimate(Trip trip)
{
    const double km = transportPlannedKm(trip);
    if (km <= 0)
        co_return 0.0;
    const QString currency = orderCurrencyOf(trip);
    QStringList countries;
    for (const TripActivity& stop : trip.activities) {
        if (!stop.tollsByCountry)
            continue;
        for (auto it = stop.tollsByCountry->cbegin(); it != stop.tollsByCountry->cend(); ++it) {
            if (!countries.contains(it.key()))
                countries.append(it.key());
        }
    }
    double price = kFallbackPricePerLitre;
    if (!countries.isEmpty()) {
        const QMap<QString, double> prices = co_await m_prices(countries, currency);
        double sum = 0;
        int found = 0;
        for (const QString& country : countries) {
            // A country without a price is left out of the average instead of pulling it down as a
            // zero. With 1.4, 1.8 and one unknown the price is 3.2 / 2 = 1.6.
            if (prices.contains(country)) {
                sum += prices.value(country);
                ++found;
            }
        }
        if (found > 0)
            price = sum / found;
    }
    co_return km / 100 * kLitresPer100Km * price;
}

QCoro::Task<QList<double>> estimateFuelCosts(TransportFuelCostEstimator& estimator, QList<Trip> orders)
{
    auto run = std::make_shared<EstimateRun>();
    // Sized before the orders are moved away, and filled in advance so that workers can write by
    // index in whatever order their estimates end.
    run->results = QList<double>(orders.size(), 0.0);
    run->orders = std::move(orders);
    // Two orders start two workers; no orders start none, and the result is an empty list.
    const qsizetype workers = std::min<qsizetype>(kEstimatesInFlight, run->orders.size());
    std::vector<QCoro::Task<void>> running;
    running.reserve(size_t(workers));
    for (qsizetype i = 0; i < workers; ++i)
        running.push_back(estimateWorker(estimator, run));
    // Every worker ends before a failure goes on: they ask the caller's estimator, which the caller
    // may free as soon as this ends.
    QCoro::Task<void> estimating = awaitEvery(std::move(running));
    co_await std::move(estimating);
    co_return run->results;
}

QCoro::Task<TransportReportDataset> assembleTransportReport(TransportReportSources& sources, TransportReportRequest request,
    TransportReportType kind, QString reportingCurrency)
{
    const QList<Trip> trips = co_await sources.workOrders();
    const bool ledgerKind = kind == TransportReportType::truckWorkOrderLedger;
    const bool fleetOverview = ledgerKind && blankText(request.truckId) && blankText(request.truckLabel);

    TransportLedgerQuery query;
    query.period = request.period;
    query.truckId = request.truckId;
    query.plate = request.truckLabel;
    query.scopeLabel = request.truckLabel.value_or(u"Truck"_qs);
    if (fleetOverview) {
        QList<std::pair<QString, QString>> plates;
        // A key already present keeps its position and takes the newer plate, so the last call for
        // a key wins.
        auto put = [&plates](const QString& key, const QString& plate) {
            for (auto& entry : plates) {
                if (entry.first == key) {
                    entry.second = plate;
                    return;
                }
            }
            plates.append({key, plate});
        };
        for (const Trip& trip : trips) {
            if (trip.truckPlateNumber.trimmed().isEmpty())
                continue;
            const QString id = trip.truckId.value_or(QString());
            // An order with a plate but no truck id gets a key made from the plate, which keeps
            // such trucks apart instead of merging them under an empty id.
            put(id.isEmpty() ? u"plate:"_qs + trip.truckPlateNumber : id, trip.truckPlateNumber);
        }
        // Runs after the orders so that, for the same id, the plate from the request replaces the
        // one written on an order.
        for (const auto& [id, plate] : request.fleetTrucks)
            put(id, plate);
        query.fleetPlates = plates;
    }

    FinanceLedger ledger;
    QList<VehicleReportRow> excluded;
    if (ledgerKind) {
        // Both reads run together inside the sources, which the caller frees once the assembly
        // ended: each read ends before a failure of the other goes on.
        QCoro::Task<FinanceLedger> ledgerRead = sources.financeLedger(query);
        QCoro::Task<QList<VehicleReportRow>> excludedRead = sources.excludedDocuments(query);
        QCoro::Task<std::tuple<FinanceLedger, QList<VehicleReportRow>>> reading =
            awaitEvery(std::move(ledgerRead), std::move(excludedRead));
        std::tuple<FinanceLedger, QList<VehicleReportRow>> read = co_await std::move(reading);
        ledger = std::move(std::get<0>(read));
        excluded = std::move(std::get<1>(read));
    }
    // Points into ledger.entries, so that list must not change until the rows are built. The key
    // without its "order-" prefix is the order id: "order-17" is found under "17". If two entries
    // name the same order, the later one is kept.
    QHash<QString, const FinanceLedgerEntry*> orderEntries;
    for (const FinanceLedgerEntry& entry : ledger.entries) {
        if (entry.kind == TruckFinanceEntryType::orderRevenue && entry.key.startsWith(u"order-"))
            orderEntries.insert(entry.key.mid(6), &entry);
    }

    // Each order's report date is worked out once, for the selection and the order.
    std::vector<std::pair<Instant, const Trip*>> dated;
    for (const Trip& trip : trips) {
        const Instant date = transportReportDate(trip).date;
        // For the ledger kind an order belongs to the report exactly when the ledger holds a
        // revenue entry for it; its own date and scope are not tested again. This keeps the rows
        // in step with the ledger's income.
        if (ledgerKind ? orderEntries.contains(trip.id) : isInTransportReportPeriod(date, request.period) && matchesTransportScope(request, trip))
            dated.emplace_back(date, &trip);
    }
    // Oldest first; the stable sort keeps orders of the same instant as they were read. The
    // pointers stay valid because trips lives unchanged until the coroutine ends.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<const Trip*> selected;
    selected.reserve(qsizetype(dated.size()));
    for (const auto& entry : dated)
        selected.append(entry.second);

    QHash<QString, double> linked;
    if (kind == TransportReportType::workOrderProfitability) {
        QSet<QString> ids;
        for (const Trip* trip : selected)
            ids.insert(trip->id);
        const QList<WorkOrderExpenseTotal> totals = co_await sources.workOrderExpenses(request.period);
        for (const WorkOrderExpenseTotal& total : totals) {
            const QString tripId = total.tripId.trimmed();
            // An order can have several totals, one per currency, so each is converted before it
            // is added. Totals for orders outside the selection are dropped.
            if (!tripId.isEmpty() && ids.contains(tripId))
                linked[tripId] += convertCurrency(total.currency, reportingCurrency, total.amount);
        }
    }

    QHash<QString, std::optional<double>> actual;
    // The fleet overview skips this step, so its rows carry no actual distance.
    if (!fleetOverview) {
        QList<QString> asked;
        for (const Trip* trip : selected) {
            // A distance stored on the order wins over GPS, and zero counts as stored; a missing
            // or negative one is asked for. Metres become kilometres here: 152300 gives 152.3.
            if (trip->actualDistance && *trip->actualDistance >= 0)
                actual.insert(trip->id, *trip->actualDistance / 1000);
            else
                asked.append(trip->id);
        }
        if (!asked.isEmpty()) {
            const QHash<QString, TripActualDistanceResult> results = co_await sources.gpsActuals(asked);
            for (const QString& id : asked) {
                const auto found = results.constFind(id);
                // An order without a usable GPS result gets no entry, which later reads as an
                // unknown distance and not as 0 km.
                if (found != results.cend() && found->status == TripActualDistanceStatus::available && found->actual_distance_meters)
                    actual.insert(id, *found->actual_distance_meters / 1000);
            }
        }
    }

    QHash<QString, double> fuel;
    TransportFuelCostEstimator* estimator = sources.fuelEstimator();
    if (kind == TransportReportType::workOrderProfitability && estimator) {
        QList<Trip> needing;
        for (const Trip* trip : selected) {
            // A cancelled order gets no costs in its row, and a positive recorded fuel cost
            // already goes into the recorded cost; an estimate on top would count the fuel twice
            // across the two figures.
            if (parseTripStatus(trip->status) != TripStatusEnum::cancelled && !(trip->fuelCost && *trip->fuelCost > 0))
                needing.append(*trip);
        }
        const QList<double> estimates = co_await estimateFuelCosts(*estimator, needing);
        // Relies on estimateFuelCosts returning the results in the order of its input.
        for (qsizetype i = 0; i < needing.size(); ++i)
            fuel.insert(needing[i].id, estimates[i]);
    }

    TransportReportDataset dataset;
    dataset.reportingCurrency = reportingCurrency;
    dataset.rows.reserve(selected.size());
    for (const Trip* trip : selected) {
        TransportRowSources rowSources;
        // An id missing from a hash gives a null pointer here, and below 0 for the amounts and no
        // value for the distance. Without a ledger entry the revenue stays unset, and the row
        // works it out from the order's own prices.
        if (const FinanceLedgerEntry* entry = orderEntries.value(trip->id)) {
            rowSources.ledgerRevenue = entry->gross;
            rowSources.invoiceStatus = entry->invoiceStatus;
        }
        rowSources.linkedExpenses = linked.value(trip->id);
        rowSources.estimatedFuel = fuel.value(trip->id);
        rowSources.actualKm = actual.value(trip->id);
        dataset.rows.append(buildTransportReportRow(*trip, reportingCurrency, rowSources));
    }
    if (ledgerKind) {
        for (const FinanceLedgerEntry& entry : ledger.entries) {
            // Order revenue is left out here because it already reaches the report through the
            // rows and the income figure below.
            if (entry.kind != TruckFinanceEntryType::financeExpense && entry.kind != TruckFinanceEntryType::operatingExpense)
                continue;
            const bool operating = entry.kind == TruckFinanceEntryType::operatingExpense;
            dataset.expenses.append({entry.date, operating ? u"Operating expense"_qs : u"Financial document"_qs, entry.reference,
                entry.party, entry.itemTypes.value_or(QString()), entry.net, entry.vat, entry.gross, entry.truckAllocation});
        }
        std::stable_sort(dataset.expenses.begin(), dataset.expenses.end(),
            [](const TransportExpenseEntry& a, const TransportExpenseEntry& b) { return std::abs(a.gross) > std::abs(b.gross); });
        dataset.excludedDocuments = excludedRows(excluded);
        // Set for the ledger kind alone, taking the income from the ledger itself and not from a
        // sum over the rows.
        dataset.incomeOverride = ledger.workOrderRevenue;
    }
    // Filled for every kind, and from the request alone: plates found only on orders are not
    // added.
    for (const auto& truck : request.fleetTrucks)
        dataset.fleetPlates.append(truck.second);
    co_return dataset;
}

} // namespace quorvane
