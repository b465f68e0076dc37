/*
 * Turns finance documents into fuel totals per truck. A document is screened first, then its
 * lines: those that are fuel and dated in range are matched to plates, split into equal shares and
 * added to a running entry per plate. The entries become rows only after the last document,
 * because a later credit note can still lower a truck's totals. Plates are compared in normalised
 * form throughout, so the keys in the lookup results, the filter and the allowed set must be
 * normalised alike.
 */
#include "work_orders/api/FuelExpenditure.h"

#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QDate lineDay(const InvoiceLineItem& line, const FuelExpenditureDocument& document)
{
    return sofiaCalendarDay(line.transactionDate.value_or(document.issueDate));
}

// Both ends count, and whole days are compared: a line dated on the end day is in range whatever
// its time of day.
bool inRange(QDate day, const DateTimeRange& range)
{
    return day >= sofiaCalendarDay(range.start) && day <= sofiaCalendarDay(range.end);
}

// The finite and above-zero check keeps one bad quantity from spoiling a truck's sums; the
// direction of a line comes from its document, not from its quantity.
bool isFuelLine(const InvoiceLineItem& line)
{
    return line.quantityType == InvoiceQuantityType::litres && line.itemType.value_or(QString()).trimmed().toLower() == u"fuel"_s
        && std::isfinite(line.quantity) && line.quantity > 0;
}

// Sums are signed, so they can fall as credit notes arrive. The set of document keys counts a
// document once however many of its lines name the truck.
struct RunningEntry {
    QSet<QString> documents;
    double litres = 0;
    double pricedLitres = 0;
    double spend = 0;
};

} // namespace

QSet<QString> linePlateKeys(const InvoiceLineItem& line)
{
    QSet<QString> keys;
    for (const QString& plate : extractPlatesWithFallback(line.description, line.vehicle)) {
        const QString key = normalizePlateNumber(plate);
        if (!key.isEmpty())
            keys.insert(key);
    }
    return keys;
}

// One line in range is enough and it need not be fuel, so the caller still has to test each line
// by itself.
bool isFuelExpenditureDocument(const FuelExpenditureDocument& document, const DateTimeRange& range)
{
    if (!document.analyticsRelevant || document.paymentType != PaymentType::credit)
        return false;
    return std::any_of(document.lines.begin(), document.lines.end(),
        [&](const InvoiceLineItem& line) { return inRange(lineDay(line, document), range); });
}

QList<TruckFuelExpenditure> computeFuelExpenditureByTruck(const QList<FuelExpenditureDocument>& documents,
    const DateTimeRange& range, const QString& reportingCurrency, const FuelTruckLookup& trucks,
    const std::optional<QString>& plateFilter, const QSet<QString>& allowedKeys, const FuelBooking& booked)
{
    const QString filterKey = plateFilter ? normalizePlateNumber(*plateFilter) : QString();
    // The key of fuel no truck could be found for: counted for none.
    const QString unassigned = u"UNASSIGNED"_s;
    QHash<QString, RunningEntry> entries;
    QList<QString> order;
    for (const FuelExpenditureDocument& document : documents) {
        if (!isFuelExpenditureDocument(document, range))
            continue;
        const double sign = document.creditNote ? -1.0 : 1.0;
        for (const InvoiceLineItem& line : document.lines) {
            if (!isFuelLine(line) || !inRange(lineDay(line, document), range))
                continue;
            // The first source with a plate wins: vehicle identity, then work order, then the
            // line's text. Only the text can yield several plates.
            QSet<QString> keys;
            const QString identityPlate = trucks.plateByVehicleIdentity.value(line.vehicleIdentityId.value_or(QString()));
            const QString tripPlate = trucks.plateByWorkOrder.value(line.tripId.value_or(QString()));
            if (!identityPlate.trimmed().isEmpty())
                keys.insert(normalizePlateNumber(identityPlate));
            else if (!tripPlate.trimmed().isEmpty())
                keys.insert(normalizePlateNumber(tripPlate));
            else
                keys = linePlateKeys(line);
            if (keys.isEmpty())
                keys.insert(unassigned);
            // The share is fixed before the filters below, so a filtered-out truck's part is
            // dropped, not passed on: 300 litres naming two plates give 150 to the one kept.
            const double share = 1.0 / double(keys.size());
            // Unpriced litres stay out of pricedLitres, so spend divided by pricedLitres is a true
            // average: 100 litres for 150 plus 50 unpriced litres still give 1.50.
            const bool priced = line.unitPrice > 0;
            const double spend = priced ? convertCurrency(document.currency.trimmed().isEmpty() ? u"EUR"_s : document.currency,
                                              reportingCurrency, line.netAmount(), document.exchangeRates)
                                        : 0.0;
            // A QSet has no stable iteration order; sorting makes the callbacks come in the same
            // order on each run.
            QStringList sorted(keys.begin(), keys.end());
            sorted.sort();
            for (const QString& key : sorted) {
                if (key.isEmpty() || key == unassigned || (plateFilter && key != filterKey)
                    || (!allowedKeys.isEmpty() && !allowedKeys.contains(key)))
                    continue;
                if (!entries.contains(key))
                    order.append(key);
                RunningEntry& entry = entries[key];
                entry.documents.insert(document.key);
                entry.litres += sign * line.quantity * share;
                if (priced) {
                    entry.pricedLitres += sign * line.quantity * share;
                    entry.spend += sign * spend * share;
                }
                if (booked)
                    booked(document, key, priced ? sign * spend * share : 0.0);
            }
        }
    }
    QList<TruckFuelExpenditure> rows;
    for (const QString& key : order) {
        const RunningEntry& entry = entries[key];
        // Trucks whose credits cancel their purchases get no row, though their shares were already
        // reported to the callback.
        if (entry.litres > 0)
            rows.append({key, entry.litres, entry.pricedLitres, entry.spend, int(entry.documents.size())});
    }
    // Largest spend first; spends equal to the cent by plate.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        // Rounding to whole cents keeps the ordering consistent, which a tolerance would not:
        // 100.001 and 100.004 both become 10000 and fall to the plate.
        const qint64 left = std::llround(a.spend * 100), right = std::llround(b.spend * 100);
        return left != right ? left > right : a.truckKey < b.truckKey;
    });
    return rows;
}

} // namespace quorvane
