/*
 * Turns parsed table rows into orders and carries each one through dates, tariff price, combining
 * and editing until it may be saved. Rows are grouped by order number first; addressGroupsOf then
 * derives the unloading stops from the rows on demand, so nothing about stops is stored. The
 * tariff depends on the stop count, the first stop's city, the total volume, the factory and the
 * loading date, so refreshOrderTariff has to run again after a change to one of them. Run
 * fillStopDeliveryDates before it, because without a loading date no tariff is found.
 */
#include "tariffs/logic/AustrotermImportOrders.h"

#include "core/runtime/AppErrors.h"
#include "core/util/EcmaRegex.h"
#include "tariffs/logic/PlaceNames.h"

#include <QHash>
#include <QUuid>

#include <cmath>

namespace quorvane {

namespace {

// Pads the cents to two digits, so 12305 gives "123.05" and 700 gives "7.00". Expects an amount of
// at least 0.
QString austrotermCents(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
}

// The upper bound of 1e13 keeps the product with 100 well inside qint64, and rounding absorbs the
// binary error of the parsed double: "12,5" becomes 1250.
std::optional<qint64> amountCents(const QString& text)
{
    const std::optional<double> amount = parseNonNegativeAmount(text);
    if (!amount || *amount > 1e13)
        return std::nullopt;
    return qint64(std::llround(*amount * 100));
}

} // namespace

// Each constructed order gets a fresh random key, a combined order included, while copying an
// order keeps its key.
ImportedAustrotermOrder::ImportedAustrotermOrder(QList<AustrotermSourceRow> sourceRows)
    : key(QUuid::createUuid().toString(QUuid::WithoutBraces)), rows(std::move(sourceRows))
{
}

// The hash has no order of its own, so `keys` records first appearance. Rows numbered 4711, 4712,
// 4711 give two orders, the first holding rows one and three. The row index in the substitute key
// keeps rows without a number from falling into one group.
QList<ImportedAustrotermOrder> groupSourceRowsIntoOrders(const QList<AustrotermSourceRow>& rows)
{
    QStringList keys;
    QHash<QString, QList<AustrotermSourceRow>> groups;
    for (const AustrotermSourceRow& row : rows) {
        const QString number = normalizeOrderNumber(row.orderNumber);
        const QString key = number.isEmpty() ? QStringLiteral("invalid:%1").arg(row.index) : number;
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(row);
    }
    QList<ImportedAustrotermOrder> orders;
    for (const QString& key : std::as_const(keys))
        orders.append(ImportedAustrotermOrder(groups.value(key)));
    return orders;
}

// More than one number comes back for a combined order, or after a row's number was corrected in
// place.
QStringList orderNumbersOf(const ImportedAustrotermOrder& order)
{
    QStringList numbers;
    for (const AustrotermSourceRow& row : order.rows)
        if (const QString number = normalizeOrderNumber(row.orderNumber); !numbers.contains(number))
            numbers.append(number);
    return numbers;
}

// A row without a volume counts as 0 here; refreshOrderTariff therefore discards the sum when a
// row lacks its volume.
double totalVolumeOf(const ImportedAustrotermOrder& order)
{
    double total = 0;
    for (const AustrotermSourceRow& row : order.rows)
        total += row.volume.value_or(0);
    return total;
}

// City, street and delivery date form the key, lower-cased and with runs of spaces and punctuation
// reduced to one space, so spelling variants meet: "Sofia", "ul. Roza 5" on 2024-03-05 gives
// "sofia|ul roza 5|2024 03 05". The same street on two days is two stops. A street that is empty
// or only repeats the city cannot prove two rows share an address, so such a row is a stop of its
// own.
QString austrotermAddressKey(const AustrotermSourceRow& row)
{
    const QString street = row.street.trimmed();
    if (street.isEmpty() || street == row.city.trimmed())
        return QStringLiteral("source:%1").arg(row.index);
    static const QRegularExpression separators = ecmaRegex(QStringLiteral("[\\s.,„“\"-]+"));
    QString key = row.city + u'|' + row.street + u'|'
        + (row.deliveryDate ? row.deliveryDate->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    return key.toLower().replace(separators, QStringLiteral(" ")).trimmed();
}

// `at` maps each key to its position in `groups`, which keeps the stops in row order; the first
// stop decides the tariff place.
QList<std::pair<QString, QList<AustrotermSourceRow>>> addressGroupsOf(const ImportedAustrotermOrder& order)
{
    QList<std::pair<QString, QList<AustrotermSourceRow>>> groups;
    QHash<QString, qsizetype> at;
    for (const AustrotermSourceRow& row : order.rows) {
        const QString key = austrotermAddressKey(row);
        if (const auto found = at.find(key); found != at.end()) {
            groups[*found].second.append(row);
            continue;
        }
        at.insert(key, groups.size());
        groups.append({key, {row}});
    }
    return groups;
}

// Volume must be above 0, while pallets may be 0 but must be a whole number. Any issue left by the
// table reader blocks the row, even when its values look complete.
bool isAustrotermSourceRowValid(const AustrotermSourceRow& row)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,80}$"));
    return digits.match(normalizeOrderNumber(row.orderNumber)).hasMatch() && !row.city.trimmed().isEmpty()
        && !row.company.trimmed().isEmpty() && row.volume && std::isfinite(*row.volume) && *row.volume > 0
        && row.pallets && std::isfinite(*row.pallets) && *row.pallets >= 0 && *row.pallets == std::round(*row.pallets)
        && row.issues.isEmpty();
}

bool isImportedOrderReady(const ImportedAustrotermOrder& order)
{
    if (!order.factory || !order.loadingDate || order.rows.isEmpty())
        return false;
    if (!std::all_of(order.rows.cbegin(), order.rows.cend(), isAustrotermSourceRowValid))
        return false;
    // The typed text must still parse to the stored cents, so text "125,50" needs 12550. Text that
    // was changed or became unreadable without updating the amount holds the order back.
    if (!order.revenueCents || *order.revenueCents < 0 || order.revenueText.trimmed().isEmpty()
        || amountCents(order.revenueText) != order.revenueCents)
        return false;
    // Forwarding without a carrier is allowed, but a carrier name that was typed and not resolved
    // to an id is not. The carrier price may likewise be blank, yet not unreadable.
    if (order.forwarding && !order.carrierText.trimmed().isEmpty() && !order.carrierId)
        return false;
    return !order.forwarding || order.carrierPriceText.trimmed().isEmpty() || amountCents(order.carrierPriceText);
}

// Takes the first date in the text; of a range only the first day counts, so "12-13.05" with a
// loading date in 2024 gives 12 May 2024. The lookarounds keep the pattern from matching inside
// longer dotted numbers. An impossible date such as 31.02 gives none.
std::optional<QDate> parseDeliveryDateFromText(const AustrotermSourceRow& row, const QDate& loadingDate)
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral("(?<![\\d.])(\\d{1,2})(?:\\s*[/–-]\\s*\\d{1,2})?\\.(\\d{1,2})(?:\\.(\\d{4}))?(?![\\d.])"));
    const QRegularExpressionMatch match = pattern.match(row.deliveryText);
    if (!match.hasMatch())
        return std::nullopt;
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int year = match.captured(3).isEmpty() ? loadingDate.year() : match.captured(3).toInt();
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

void fillStopDeliveryDates(ImportedAustrotermOrder& order, const QDate& today)
{
    if (!order.isEditable())
        return;
    // Must come before the rows, because a delivery text without a year borrows the year of the
    // loading date. Dates already set are kept, so a second call changes nothing.
    if (!order.loadingDate)
        order.loadingDate = today;
    for (AustrotermSourceRow& row : order.rows)
        if (!row.deliveryDate)
            row.deliveryDate = parseDeliveryDateFromText(row, *order.loadingDate).value_or(today);
}

// The index stores list positions, not pointers, so it can be copied or moved; `destinations` must
// not be reordered afterwards.
AustrotermTariffIndex buildAustrotermTariffIndex(QList<AustrotermDestination> catalogue)
{
    AustrotermTariffIndex index;
    index.destinations = std::move(catalogue);
    for (qsizetype i = 0; i < index.destinations.size(); ++i)
        index.byKey[baumitDestinationKey(index.destinations.at(i).name)].append(i);
    return index;
}

// The result fills up step by step, so a partial match tells how far the look-up got: no column
// means unusable input, a column without a name means no single destination, and a name without a
// price can mean that no version applies on the loading day.
AustrotermTariffMatch lookupAustrotermTariff(const AustrotermTariffIndex& catalogue, int addressCount,
    const QString& placeName, const std::optional<QDate>& loadingDate, std::optional<AustrotermOrigin> factory,
    const std::optional<QString>& tariffOverride, std::optional<double> totalVolume)
{
    AustrotermTariffMatch match;
    if (!factory || !loadingDate || addressCount < 1 || addressCount > 2)
        return match;
    // Only a single address needs the volume: 69.9 picks column 0 and 70 picks column 1. Two
    // addresses pick column 2 whatever the volume.
    if (addressCount == 1) {
        if (!totalVolume || !std::isfinite(*totalVolume) || *totalVolume <= 0)
            return match;
        match.column = *totalVolume >= 70 ? 1 : 0;
    } else {
        match.column = 2;
    }
    const QString key = baumitDestinationKey(tariffOverride.value_or(placeName));
    const AustrotermDestination* found = nullptr;
    for (const qsizetype at : catalogue.byKey.value(key)) {
        const AustrotermDestination& destination = catalogue.destinations.at(at);
        if (destination.origin != *factory)
            continue;
        // Two destinations with the same key and origin are ambiguous, so neither is chosen and
        // the price stays empty.
        if (found != nullptr)
            return match;
        found = &destination;
    }
    if (found == nullptr)
        return match;
    match.destinationName = found->name;
    if (const std::optional<AustrotermTariffVersion> version = found->versionAt(*loadingDate))
        match.priceCents = version->prices.at(std::size_t(*match.column));
    return match;
}

// An order without a match loses its earlier automatic revenue, so an outdated price cannot
// remain. Orders that are saved, uncertain or priced by hand keep theirs, though the match is
// still returned.
AustrotermTariffMatch refreshOrderTariff(const AustrotermTariffIndex& catalogue, ImportedAustrotermOrder& order)
{
    const auto groups = addressGroupsOf(order);
    const QString place = groups.isEmpty() ? QString() : groups.first().second.first().city;
    std::optional<double> volume = totalVolumeOf(order);
    // A partial sum could land in the column below 70 m³, so one missing volume leaves the total
    // unknown.
    if (!std::all_of(order.rows.cbegin(), order.rows.cend(), [](const AustrotermSourceRow& r) { return r.volume.has_value(); }))
        volume.reset();
    const AustrotermTariffMatch match = lookupAustrotermTariff(
        catalogue, int(groups.size()), place, order.loadingDate, order.factory, order.tariffOverride, volume);
    if (order.isEditable() && !order.manualPrice) {
        order.revenueCents = match.priceCents;
        order.revenueText = match.priceCents ? austrotermCents(*match.priceCents) : QString();
    }
    return match;
}

// The rows are joined in the order given and keep their index. The originals stay whole in
// `combinedFrom`, so that the combination can be undone. Revenue, carrier price, tariff override
// and comments are not taken over; the revenue has to come from refreshOrderTariff for the joined
// rows.
ImportedAustrotermOrder combineImportedOrders(const QList<ImportedAustrotermOrder>& orders)
{
    const auto compatible = [&] {
        if (orders.size() < 2)
            return false;
        const ImportedAustrotermOrder& first = orders.first();
        return std::all_of(orders.cbegin(), orders.cend(), [&](const ImportedAustrotermOrder& order) {
            return order.isEditable() && order.factory && order.loadingDate && order.factory == first.factory
                && order.loadingDate == first.loadingDate;
        });
    };
    if (!compatible())
        throw ArgumentError(QStringLiteral("incompatible-austroterm-orders"));
    const ImportedAustrotermOrder& first = orders.first();
    ImportedAustrotermOrder combined;
    for (const ImportedAustrotermOrder& order : orders)
        combined.rows.append(order.rows);
    combined.combinedFrom = orders;
    combined.factory = first.factory;
    combined.loadingDate = first.loadingDate;
    combined.forwarding = first.forwarding;
    combined.carrierId = first.carrierId;
    combined.carrierName = first.carrierName;
    combined.carrierText = first.carrierText;
    // Assigns only the base part, the vehicle and driver fields; the new key and the joined rows
    // stay as they are.
    static_cast<ImportedOrderBase&>(combined) = first;
    return combined;
}


std::optional<qint64> austrotermAmountCents(const QString& text)
{
    return amountCents(text);
}

// Row order has a meaning: moving a row to the front can change the first stop and with it the
// tariff place.
bool moveAustrotermRow(ImportedAustrotermOrder& order, qsizetype position, int step)
{
    const qsizetype target = position + step;
    if (!order.isEditable() || (step != 1 && step != -1) || position < 0 || position >= order.rows.size() || target < 0
        || target >= order.rows.size())
        return false;
    order.rows.move(position, target);
    return true;
}

// Finds the row by its index rather than its position, since rows can be moved. Permission to save
// a duplicate was given for the old values, so it is withdrawn. An unknown index changes nothing.
void replaceAustrotermRow(ImportedAustrotermOrder& order, const AustrotermSourceRow& row)
{
    if (!order.isEditable())
        return;
    for (AustrotermSourceRow& current : order.rows)
        if (current.index == row.index) {
            current = row;
            order.allowDuplicate = false;
            return;
        }
}

// Turning forwarding on again does not bring the dropped carrier back.
void setAustrotermForwarding(ImportedAustrotermOrder& order, bool forwarding)
{
    order.forwarding = forwarding;
    if (forwarding)
        return;
    order.carrierId.reset();
    order.carrierText.clear();
    order.carrierName.clear();
    order.carrierPriceCents.reset();
    order.carrierPriceText.clear();
    order.pickedCarrierDriver.reset();
}

} // namespace quorvane
