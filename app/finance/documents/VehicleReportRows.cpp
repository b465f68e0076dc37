/*
 * Builds the report rows of one vehicle: documents issued in a period, with the amounts that fall
 * to that vehicle, newest first. Both public overloads narrow the documents by date and then hand
 * them to rowsOver; one asks the source for a trip lookup over the narrowed list, the other takes
 * a lookup made earlier. The source is held by reference throughout, so it must outlive the
 * returned task.
 */
#include "finance/api/VehicleReportRows.h"

#include "core/util/DateHelpers.h"

#include <algorithm>

namespace quorvane {

namespace {

QList<FinanceAnalyticsDocument> issuedWithin(const QList<FinanceAnalyticsDocument>& documents, Instant start, Instant end)
{
    // A period that holds every document (a report of the list's own period) shares the list, so
    // that the source knows it for the list its index was built for; otherwise the kept ones are
    // copied.
    QList<qsizetype> within;
    // Places are gathered first, so that no document is copied until it is known that some fall
    // outside the period.
    within.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i)
        if (isDateInRangeInclusive(documents[i].issueDate, start, end))
            within.append(i);
    if (within.size() == documents.size())
        return documents;
    QList<FinanceAnalyticsDocument> kept;
    kept.reserve(within.size());
    for (const qsizetype i : std::as_const(within))
        kept.append(documents[i]);
    return kept;
}

QCoro::Task<QList<VehicleReportRow>> rowsOver(VehicleReportSource& source, VehicleReportSource::TripLookup lookup,
    QList<FinanceAnalyticsDocument> kept, QString truckId, std::optional<QString> plate)
{
    QList<VehicleReportRow> rows;
    auto reading = source.reportingCurrency();
    const QString currency = co_await std::move(reading);
    // The candidates may include documents that turn out to have no share; the amounts computed in
    // the loop decide.
    for (const FinanceAnalyticsDocument& document : source.candidates(lookup, kept, truckId, plate)) {
        auto scoping = source.amountsInScope(currency, document, lookup, truckId, plate);
        const VehicleScopedAmounts amounts = co_await std::move(scoping);
        // Nothing of it falls to the vehicle, whatever the document's own total.
        if (amounts.net == 0 && amounts.vat == 0 && amounts.gross == 0)
            continue;
        // The row carries the vehicle's share beside the whole document's total, both in the
        // reporting currency.
        rows.append(VehicleReportRow{document, amounts.net, amounts.vat, amounts.gross, currency,
            source.convertDocumentAmount(document, document.total, currency), amounts.byCategory});
    }
    // The swapped comparison puts the latest issue date first, and the stable sort keeps documents
    // of one date in their list order.
    std::stable_sort(rows.begin(), rows.end(), [](const VehicleReportRow& a, const VehicleReportRow& b) {
        return b.document.issueDate < a.document.issueDate;
    });
    co_return rows;
}

} // namespace

QCoro::Task<QList<VehicleReportRow>> buildVehicleReportRows(VehicleReportSource& source,
    QList<FinanceAnalyticsDocument> documents, Instant start, Instant end, QString truckId, std::optional<QString> plate)
{
    QList<FinanceAnalyticsDocument> kept = issuedWithin(documents, start, end);
    // An empty period returns before the source is asked for anything.
    if (kept.isEmpty())
        co_return QList<VehicleReportRow>{};
    auto looking = source.tripLookup(kept);
    const VehicleReportSource::TripLookup lookup = co_await std::move(looking);
    auto building = rowsOver(source, lookup, std::move(kept), std::move(truckId), std::move(plate));
    co_return co_await std::move(building);
}

// Lets one lookup serve the reports of several vehicles. The documents may be a different list
// from the one the lookup was built for.
QCoro::Task<QList<VehicleReportRow>> buildVehicleReportRows(VehicleReportSource& source, VehicleReportSource::TripLookup lookup,
    QList<FinanceAnalyticsDocument> documents, Instant start, Instant end, QString truckId, std::optional<QString> plate)
{
    QList<FinanceAnalyticsDocument> kept = issuedWithin(documents, start, end);
    if (kept.isEmpty())
        co_return QList<VehicleReportRow>{};
    auto building = rowsOver(source, std::move(lookup), std::move(kept), std::move(truckId), std::move(plate));
    co_return co_await std::move(building);
}

} // namespace quorvane
