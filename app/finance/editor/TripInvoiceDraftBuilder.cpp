/*
 * Turns transport work orders into invoice lines and picks the work orders that belong to a
 * client's period. mergeWorkOrderLines drives the line side: for each order no line names yet, it
 * has buildWorkOrderLine assemble the text, price and toll note, then fills a blank line or
 * appends. The text rests on the route and the first loading date, and that same date decides
 * which orders fall into a period, so a change to it moves both. Everything works on its arguments
 * and returns new values, with no state kept between calls.
 */
#include "finance/editor/TripInvoiceDraftBuilder.h"

#include "core/util/SofiaTime.h"
#include "core/util/CurrencyConversion.h"
#include "domain/catalogue/WorkOrderRouteStops.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "partners/api/MatchingNormalForms.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isCountrySuffix(const QString& piece)
{
    const QString lowered = piece.toLower();
    return lowered == u"bulgaria"_s || lowered == u"българия"_s || lowered == u"bg"_s;
}

// Strips leading digits and the spaces after them: "1000 Sofia" gives "Sofia", "1000" alone gives
// an empty string, and "D-80331 Munich" stays whole because it doesn't start with a digit.
QString withoutLeadingPostalCode(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i == 0)
        return text;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i);
}

// Amounts in the toll note: a point, two decimals, no grouping, whatever the locale.
QString euroAmount(double amount)
{
    return QString::number(amount, 'f', 2) + u" EUR"_s;
}

} // namespace

// How the town is found depends on the pieces left once empty ones are gone. With a country suffix
// dropped, the last piece is taken: "Main St 5, 1000 Sofia, Bulgaria" gives "Sofia". Otherwise one
// or two pieces give the first, and three or more give the last but one, which copes with a
// country isCountrySuffix doesn't know: "Main St 5, 80331 Munich, Germany" gives "Munich".
QString routePlaceName(const QString& address)
{
    QStringList pieces;
    for (const QString& piece : address.split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    bool dropped = false;
    // Stops at one piece, so an address of just "Bulgaria" keeps it and pieces.last() below stays
    // valid.
    while (pieces.size() > 1 && isCountrySuffix(pieces.last())) {
        pieces.removeLast();
        dropped = true;
    }
    QString place;
    if (dropped)
        place = pieces.last();
    else if (pieces.size() < 3)
        place = pieces.isEmpty() ? QString() : pieces.first();
    else
        place = pieces[pieces.size() - 2];
    return withoutLeadingPostalCode(place);
}

QString describeWorkOrderRoute(const Trip& workOrder, const QString& documentLanguage)
{
    const QList<WorkOrderRouteStop> all = workOrderRouteStops(workOrder);
    // Points into `all`, which must stay alive and unchanged until the places are read.
    QList<const WorkOrderRouteStop*> stops;
    for (const WorkOrderRouteStop& stop : all) {
        if (stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading)
            stops.append(&stop);
    }
    if (stops.isEmpty()) {
        for (const WorkOrderRouteStop& stop : all)
            stops.append(&stop);
    }
    QStringList places;
    for (const WorkOrderRouteStop* stop : stops) {
        const QString place = routePlaceName(stop->address);
        if (!place.isEmpty())
            places.append(place);
    }
    if (places.isEmpty())
        return isBulgarianDocumentLanguage(documentLanguage) ? u"Без маршрут"_s : u"No route"_s;
    // Only a route that never leaves one place collapses: Sofia, Sofia gives "Sofia", while Sofia,
    // Varna, Sofia keeps all three.
    if (places.count(places.first()) == places.size())
        return places.first();
    return places.join(u" - "_s);
}

std::optional<Instant> workOrderFirstLoadingDate(const Trip& workOrder)
{
    for (const WorkOrderRouteStop& stop : workOrderRouteStops(workOrder)) {
        // The first loading stop decides alone: when it has no usable time the answer is none,
        // even if a later loading stop has one.
        if (stop.type != TripActivityType::loading)
            continue;
        // A stored stop without a time holds the zero instant.
        if (!stop.dateTime || !stop.dateTime->isValid() || stop.dateTime->toMSecsSinceEpoch() == 0)
            return std::nullopt;
        return Instant::fromDateTime(*stop.dateTime);
    }
    return std::nullopt;
}

QList<Trip> clientWorkOrdersForPeriod(const QList<Trip>& workOrders, const QString& clientId, const QString& clientName,
    QDate first, QDate last)
{
    const QString name = normalizeCompanyName(clientName);
    // An empty name or id matches nothing; otherwise a client without one would match every order
    // whose own value is empty.
    const auto sameName = [&name](const std::optional<QString>& other) {
        return !name.isEmpty() && other && normalizeCompanyName(*other) == name;
    };
    const auto sameId = [&clientId](const std::optional<QString>& other) {
        return !clientId.isEmpty() && other && *other == clientId;
    };
    QList<std::pair<Instant, Trip>> kept;
    for (const Trip& workOrder : workOrders) {
        const std::optional<Instant> loading = workOrderFirstLoadingDate(workOrder);
        if (!loading)
            continue;
        const QDate day = sofiaCalendarDay(*loading);
        if (day < first || day > last)
            continue;
        if (EnumReader<TripStatusEnum>::read(workOrder.status) == TripStatusEnum::cancelled)
            continue;
        const std::optional<QString> supplierName =
            workOrder.supplierName && !workOrder.supplierName->trimmed().isEmpty() ? workOrder.supplierName
                                                                                     : workOrder.contractorName;
        const bool ordered = sameId(workOrder.customerId) || sameName(workOrder.customerName);
        const bool supplied = sameId(workOrder.supplierId) || sameName(supplierName);
        if (ordered || supplied)
            kept.append({*loading, workOrder});
    }
    // Stable, so orders loading at the same instant keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Trip> out;
    for (const auto& entry : kept)
        out.append(entry.second);
    return out;
}

std::optional<QString> TripInvoiceDraftBuilder::formatFirstLoadingDate(const Trip& workOrder)
{
    const std::optional<Instant> date = workOrderFirstLoadingDate(workOrder);
    if (!date)
        return std::nullopt;
    // Stop times are the stop's own wall-clock time.
    return sofiaCalendarDay(*date).toString(u"dd.MM.yyyy"_s);
}

std::optional<QString> TripInvoiceDraftBuilder::loadCommentText(const Trip& workOrder)
{
    if (!workOrder.goods)
        return std::nullopt;
    QStringList comments;
    for (const Goods& goods : *workOrder.goods) {
        const QString comment = goods.additionalInfo.value_or(QString()).trimmed();
        if (!comment.isEmpty() && !comments.contains(comment))
            comments.append(comment);
    }
    if (comments.isEmpty())
        return std::nullopt;
    return comments.join(u" / "_s);
}

std::optional<QString> TripInvoiceDraftBuilder::tollsNote(const Trip& workOrder)
{
    double total = 0;
    QStringList countries;
    QHash<QString, double> byCountry;
    for (const TripActivity& stop : workOrder.activities) {
        // Negated so that NaN is skipped along with zero and negative tolls; the sum then holds
        // positive amounts, and a zero total below means that no stop had a toll.
        if (!stop.tollCostToNext || !(*stop.tollCostToNext > 0))
            continue;
        total += *stop.tollCostToNext;
        // The total adds the stops' own tolls, not the country amounts: a stop without a breakdown
        // counts in the total but under no country, so the bracket may add up to less.
        if (!stop.tollsByCountry)
            continue;
        for (auto it = stop.tollsByCountry->cbegin(); it != stop.tollsByCountry->cend(); ++it) {
            // QHash has no fixed order, so the list remembers the order in which countries first
            // appear.
            if (!byCountry.contains(it.key()))
                countries.append(it.key());
            byCountry[it.key()] += it.value();
        }
    }
    if (total == 0)
        return std::nullopt;
    QString note = u"Tolls: "_s + euroAmount(total);
    if (!countries.isEmpty()) {
        QStringList parts;
        for (const QString& code : countries)
            parts.append(code + u": "_s + euroAmount(byCountry.value(code)));
        note += u" ("_s + parts.join(u", "_s) + u")"_s;
    }
    return note;
}

QString TripInvoiceDraftBuilder::describeWorkOrderLine(const Trip& workOrder, const WorkOrderLineOptions& options)
{
    QStringList parts;
    const QString number = workOrder.tripNumber.trimmed();
    if (options.includeNumber && !number.isEmpty())
        parts.append(number);
    // The route and the label before it are there whatever the options, so the description is
    // never empty; mergeWorkOrderLines relies on this to tell a filled line from a blank one.
    parts.append(describeWorkOrderRoute(workOrder, options.documentLanguage));
    if (const std::optional<QString> date = formatFirstLoadingDate(workOrder))
        parts.append(*date);
    const QString plate = workOrder.truckPlateNumber.trimmed();
    if (options.includeTruck && !plate.isEmpty())
        parts.append(plate);
    if (options.includeLoadComment) {
        if (const std::optional<QString> comment = loadCommentText(workOrder))
            parts.append(*comment);
    }
    return defaultTransportDescription(options.documentLanguage) + u": "_s + parts.join(u" | "_s);
}

LineItemDraft TripInvoiceDraftBuilder::buildWorkOrderLine(const Trip& workOrder, const WorkOrderLineOptions& options,
    PaymentType paymentType, const QString& invoiceCurrency)
{
    LineItemDraft line;
    line.position = 0;
    line.itemType = itemTypeForPaymentType(u"Transport"_s, paymentType);
    line.description = describeWorkOrderLine(workOrder, options);
    line.quantity = 1;
    line.quantityType = options.quantityType;
    // Stays 0 when the work order has no pricing.
    double price = 0;
    if (const std::optional<PricingConfiguration>& pricing = workOrder.pricingConfiguration) {
        // 1,000 EUR of a work order are not 1,000 of a lev invoice.
        const QString from = pricing->currency.trimmed().isEmpty() ? u"EUR"_s : pricing->currency.trimmed();
        price = convertCurrency(from, invoiceCurrency, pricing->calculatedTotal);
    }
    line.unitPrice = price;
    line.notes = tollsNote(workOrder).value_or(QString());
    line.tripId = workOrder.id;
    return line;
}

bool TripInvoiceDraftBuilder::isReplaceableBlankLine(const LineItemDraft& draft)
{
    // Every condition must hold, because mergeWorkOrderLines overwrites such a line whole. 1 and 0
    // are exact as doubles, so comparing them directly works.
    return draft.vehicle.value_or(QString()).isEmpty() && draft.itemType.value_or(QString()).isEmpty()
        && draft.description.isEmpty() && draft.quantity == 1 && draft.unitPrice == 0
        && draft.tripId.value_or(QString()).isEmpty();
}

QList<LineItemDraft> TripInvoiceDraftBuilder::mergeWorkOrderLines(const QList<LineItemDraft>& lines,
    const QList<Trip>& workOrders, const WorkOrderLineOptions& options, PaymentType paymentType,
    const QString& invoiceCurrency)
{
    QList<LineItemDraft> merged = lines;
    QSet<QString> covered;
    for (const LineItemDraft& line : lines) {
        if (line.tripId && !line.tripId->isEmpty())
            covered.insert(*line.tripId);
    }
    for (const Trip& workOrder : workOrders) {
        if (covered.contains(workOrder.id))
            continue;
        LineItemDraft line = buildWorkOrderLine(workOrder, options, paymentType, invoiceCurrency);
        qsizetype blank = -1;
        // Searched afresh for each order, as an earlier one may have filled a blank. With one
        // blank line at position 0 and orders A and B, A takes position 0 and B is appended at
        // position 1.
        for (qsizetype i = 0; i < merged.size(); ++i) {
            if (isReplaceableBlankLine(merged[i])) {
                blank = i;
                break;
            }
        }
        if (blank >= 0) {
            line.position = merged[blank].position;
            merged[blank] = line;
        } else {
            line.position = merged.size();
            merged.append(line);
        }
        covered.insert(workOrder.id);
    }
    return merged;
}

} // namespace quorvane
