/*
 * Groups imported source rows into orders, keeps what a user entered when the rows change, prices
 * the orders and marks possible duplicates. Rows and orders are two lists that must agree: an edit
 * goes into the row list, and the orders are regrouped from it. Regrouping merges each new group
 * with the earlier order it continues, so manual values and the order's key survive. Locked orders
 * pass through regrouping unchanged and are skipped by pricing. Prices come from a quote for the
 * last stop, so the sequence of rows in an order matters.
 */
#include "tariffs/logic/BaumitImportOrders.h"

#include "core/util/EcmaRegex.h"
#include "tariffs/logic/PlaceNames.h"

#include <QHash>
#include <QUuid>

#include <cmath>

namespace quorvane {

namespace {

// Blank cells do not count: "A" and a blank give "A", while "A" and "B" give an empty text because
// no value is common.
QString baumitCommonValue(const QList<BaumitSourceRow>& rows, QString BaumitSourceRow::*field)
{
    QSet<QString> values;
    for (const BaumitSourceRow& row : rows)
        if (!(row.*field).isEmpty())
            values.insert(row.*field);
    return values.size() == 1 ? *values.cbegin() : QString();
}

// Values are compared exactly as written, and a blank next to a filled cell is no conflict. Two
// different values in any one of the three fields are enough.
bool baumitRowsConflict(const QList<BaumitSourceRow>& rows)
{
    for (QString BaumitSourceRow::*field :
        {&BaumitSourceRow::truckPlate, &BaumitSourceRow::driverName, &BaumitSourceRow::driverPhone}) {
        QSet<QString> values;
        for (const BaumitSourceRow& row : rows)
            if (!(row.*field).isEmpty())
                values.insert(row.*field);
        if (values.size() > 1)
            return true;
    }
    return false;
}

std::optional<BaumitPlant> plantOfCandidate(const BaumitImportCandidate& candidate)
{
    // A stated plant decides alone: when its name matches no enum value the result is none, and
    // the address is not tried.
    if (candidate.plant) {
        for (const BaumitPlant plant : enumValues<BaumitPlant>())
            if (enumName(plant) == *candidate.plant)
                return plant;
        return std::nullopt;
    }
    const QString address = candidate.loadingAddress.simplified().toLower();
    if (address.contains(QStringLiteral("елин пелин")) || address.contains(u"elin pelin"))
        return BaumitPlant::elinPelin;
    if (address.contains(QStringLiteral("ямбол")) || address.contains(u"yambol"))
        return BaumitPlant::yambol;
    return std::nullopt;
}

// The previous order a new one continues: the one of the same key, else the single open order of
// as many rows whose rows all went into the new one.
const ImportedBaumitOrder* previousOrderOf(const ImportedBaumitOrder& fresh,
    const QHash<QString, const ImportedBaumitOrder*>& byKey, const QList<ImportedBaumitOrder>& previous)
{
    // The order found by key may be locked; the caller then keeps the fresh order as it is. The
    // search below skips locked orders.
    if (const auto found = byKey.find(fresh.groupKey()); found != byKey.end())
        return *found;
    QSet<int> freshIndexes;
    for (const BaumitSourceRow& row : fresh.sourceRows)
        freshIndexes.insert(row.index);
    // This covers an edit that changed the group key itself, where only the row indexes still show
    // which order it was. If two earlier orders fit, neither is taken, as the choice would be a
    // guess.
    const ImportedBaumitOrder* match = nullptr;
    for (const ImportedBaumitOrder& order : previous) {
        if (order.isLocked() || order.sourceRows.size() != fresh.sourceRows.size())
            continue;
        const bool allIn = std::all_of(order.sourceRows.cbegin(), order.sourceRows.cend(),
            [&](const BaumitSourceRow& row) { return freshIndexes.contains(row.index); });
        if (!allIn)
            continue;
        if (match != nullptr)
            return nullptr;
        match = &order;
    }
    return match;
}

ImportedBaumitOrder mergeIntoPreviousOrder(ImportedBaumitOrder fresh,
    const QHash<QString, const ImportedBaumitOrder*>& byKey, const QList<ImportedBaumitOrder>& previous)
{
    const ImportedBaumitOrder* earlier = previousOrderOf(fresh, byKey, previous);
    if (earlier == nullptr || earlier->isLocked())
        return fresh;
    ImportedBaumitOrder merged = *earlier;
    // Rebuilt from the earlier rows to show what they alone would have given. A field that still
    // equals this value was not changed by hand and may follow the new rows; a field that differs
    // was edited and stays.
    const ImportedBaumitOrder untouched(earlier->sourceRows);
    if (merged.truckPlate == untouched.truckPlate && merged.truckPlate != fresh.truckPlate) {
        merged.truckPlate = fresh.truckPlate;
        // The picked truck belongs to the old plate, so it must go when the plate changes. The
        // picked drivers below are dropped for the same reason.
        merged.pickedTruckId.reset();
    }
    if (merged.driverName == untouched.driverName && merged.driverName != fresh.driverName) {
        merged.driverName = fresh.driverName;
        merged.pickedDriverId.reset();
        merged.pickedCarrierDriver.reset();
    }
    if (merged.driverPhone == untouched.driverPhone)
        merged.driverPhone = fresh.driverPhone;
    // An earlier confirmation covered the old rows, so rows that still conflict have to be
    // confirmed again before the order is ready.
    if (fresh.rowsDiffer)
        merged.vehicleConfirmed = false;
    const std::optional<BaumitPlant> earlierPlant
        = earlier->sourceRows.isEmpty() ? std::nullopt : earlier->sourceRows.first().plantValue();
    const std::optional<BaumitPlant> freshPlant
        = fresh.sourceRows.isEmpty() ? std::nullopt : fresh.sourceRows.first().plantValue();
    if (earlierPlant != freshPlant)
        merged.commentsLoaded = false;
    // The duplicate list, the permission to save despite duplicates and the save outcome described
    // the old rows, so they are cleared. The tariff quote and price stay until the order is
    // repriced.
    merged.sourceRows = fresh.sourceRows;
    merged.revision += 1;
    merged.rowsDiffer = fresh.rowsDiffer;
    merged.duplicates.clear();
    merged.allowDuplicate = false;
    merged.saveOutcome.reset();
    return merged;
}

QString baumitCentsText(qint64 cents)
{
    // The remainder is padded to two digits: 12305 cents give "123.05", not "123.5".
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
}

} // namespace

ImportedBaumitOrder::ImportedBaumitOrder(QList<BaumitSourceRow> rows)
    : key(QUuid::createUuid().toString(QUuid::WithoutBraces)), sourceRows(std::move(rows))
{
    truckPlate = baumitCommonValue(sourceRows, &BaumitSourceRow::truckPlate);
    driverName = baumitCommonValue(sourceRows, &BaumitSourceRow::driverName);
    driverPhone = baumitCommonValue(sourceRows, &BaumitSourceRow::driverPhone);
    rowsDiffer = baumitRowsConflict(sourceRows);
}

QString ImportedBaumitOrder::transportGroup() const
{
    return sourceRows.isEmpty() ? QString() : sourceRows.first().transportGroup.trimmed();
}

QString ImportedBaumitOrder::goodsDescription() const
{
    // assignBaumitDuplicates finds the group in descriptions by this same mark, so the wording
    // here and its pattern have to stay in step.
    return QStringLiteral("тр. ед. ") + transportGroup();
}

bool ImportedBaumitOrder::isReady() const
{
    if (std::any_of(sourceRows.cbegin(), sourceRows.cend(), [](const BaumitSourceRow& row) { return !row.isValid(); }))
        return false;
    if (rowsDiffer && !vehicleConfirmed)
        return false;
    // A carrier name that was typed but not chosen from the records blocks the order, while a
    // blank carrier field does not.
    if (forwarder && !carrierText.trimmed().isEmpty() && !carrierId)
        return false;
    if (!isValidOptionalAmount(baumitPriceText, baumitPriceCents))
        return false;
    return !forwarder || isValidOptionalAmount(carrierPriceText, carrierPriceCents);
}

// Blank text means no price and is valid. Text that could not be read has no cents and is invalid,
// as is a negative amount.
bool isValidOptionalAmount(const QString& text, const std::optional<qint64>& cents)
{
    if (text.trimmed().isEmpty())
        return !cents || *cents >= 0;
    return cents && *cents >= 0;
}

QList<ImportedBaumitOrder> groupBaumitRowsIntoOrders(const QList<BaumitSourceRow>& rows)
{
    // The hash has no order of its own, so this list keeps the groups in the sequence in which
    // their first rows appear.
    QStringList keys;
    QHash<QString, QList<BaumitSourceRow>> groups;
    for (const BaumitSourceRow& row : rows) {
        const QString key = row.groupKey();
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(row);
    }
    QList<ImportedBaumitOrder> orders;
    orders.reserve(keys.size());
    for (const QString& key : std::as_const(keys))
        orders.append(ImportedBaumitOrder(groups.value(key)));
    return orders;
}

QList<ImportedBaumitOrder> regroupBaumitOrders(const QList<ImportedBaumitOrder>& previous,
    const QList<BaumitSourceRow>& rows, const QSet<QString>& changedKeys, const BaumitDestinationMatcher* matcher)
{
    // Holds pointers into `previous`, which must stay unchanged until the merging is done. If two
    // orders share a group key, the first is kept.
    QHash<QString, const ImportedBaumitOrder*> byKey;
    for (const ImportedBaumitOrder& order : previous)
        if (!byKey.contains(order.groupKey()))
            byKey.insert(order.groupKey(), &order);

    QList<ImportedBaumitOrder> result;
    QSet<int> lockedRows;
    for (const ImportedBaumitOrder& order : previous) {
        if (!order.isLocked())
            continue;
        // Locked orders go first in the result and keep their rows. Those row indexes are excluded
        // below, so a locked row cannot show up in a second order.
        result.append(order);
        for (const BaumitSourceRow& row : order.sourceRows)
            lockedRows.insert(row.index);
    }
    QList<BaumitSourceRow> open;
    for (const BaumitSourceRow& row : rows)
        if (!lockedRows.contains(row.index))
            open.append(row);
    for (ImportedBaumitOrder& fresh : groupBaumitRowsIntoOrders(open)) {
        ImportedBaumitOrder merged = mergeIntoPreviousOrder(std::move(fresh), byKey, previous);
        // The key is read after merging, when the order already holds its new rows. Orders outside
        // the changed keys keep the price they had, including one typed by hand.
        if (matcher != nullptr && changedKeys.contains(merged.groupKey()))
            repriceBaumitOrder(*matcher, merged);
        result.append(std::move(merged));
    }
    return result;
}

void repriceBaumitOrder(const BaumitDestinationMatcher& matcher, ImportedBaumitOrder& order)
{
    if (order.isLocked())
        return;
    // The last row is the final stop and names the destination, while date and plant come from the
    // first row. Moving or removing a row can therefore change the price.
    const QString finalCity = order.sourceRows.isEmpty() ? QString() : order.sourceRows.last().city;
    const std::optional<QDate> day
        = order.sourceRows.isEmpty() ? std::nullopt : order.sourceRows.first().loadingDateValue();
    const std::optional<BaumitPlant> plant
        = order.sourceRows.isEmpty() ? std::nullopt : order.sourceRows.first().plantValue();
    applyBaumitQuote(order, quoteBaumitDestination(matcher, finalCity, day, plant, int(order.sourceRows.size())));
}

void applyBaumitQuote(ImportedBaumitOrder& order, const BaumitDestinationQuote& quote)
{
    if (order.isLocked())
        return;
    order.tariffQuote = quote;
    // Both parts must be known: 45000 and 3000 cents give 48000 and the text "480.00". If one is
    // missing, the price and its text are cleared, so a typed price does not survive a new quote.
    if (quote.price && quote.price->totalCents && quote.extraStopsCents)
        order.baumitPriceCents = *quote.price->totalCents + *quote.extraStopsCents;
    else
        order.baumitPriceCents.reset();
    order.baumitPriceText = order.baumitPriceCents ? baumitCentsText(*order.baumitPriceCents) : QString();
    order.revision += 1;
}

void assignBaumitDuplicates(QList<ImportedBaumitOrder>& orders, const QList<BaumitImportCandidate>& candidates)
{
    static const QRegularExpression unitMark
        = ecmaRegex(QStringLiteral("тр\\s*\\.?\\s*ед\\s*\\.?\\s*(\\S+)"), RegexCase::insensitive);
    QHash<QString, QString> requestOfKey;
    for (const ImportedBaumitOrder& order : std::as_const(orders))
        requestOfKey.insert(order.groupKey(), order.key);

    QHash<QString, QList<ImportDuplicateCandidate>> byKey;
    for (const BaumitImportCandidate& candidate : candidates) {
        const std::optional<BaumitPlant> plant = plantOfCandidate(candidate);
        if (!plant)
            continue;
        QStringList groups;
        if (candidate.transportGroup)
            groups.append(*candidate.transportGroup);
        for (const QString& description : candidate.descriptions)
            if (const QRegularExpressionMatch mark = unitMark.match(description); mark.hasMatch())
                groups.append(mark.captured(1));
        // A group given both as a field and in a description would otherwise be handled twice.
        groups.removeDuplicates();
        for (const QString& group : std::as_const(groups)) {
            // This text has to be built exactly like the order's groupKey, since the lists are
            // looked up by it at the end.
            const QString key = candidate.loadingDate + u'|' + enumName(*plant) + u'|' + group;
            // A candidate carrying the order's own key as request id was saved from this very
            // order and is no duplicate of it. An empty request id never counts as such a match.
            if (requestOfKey.value(key) == candidate.requestId && !candidate.requestId.isEmpty())
                continue;
            QList<ImportDuplicateCandidate>& listed = byKey[key];
            const ImportDuplicateCandidate duplicate{candidate.id, candidate.tripNumber};
            if (!listed.contains(duplicate))
                listed.append(duplicate);
        }
    }
    for (ImportedBaumitOrder& order : orders)
        order.duplicates = byKey.value(order.groupKey());
}

std::optional<qint64> baumitAmountCents(const QString& text)
{
    QString cleaned = text.trimmed();
    cleaned.replace(u',', u'.');
    bool ok = false;
    const double amount = cleaned.toDouble(&ok);
    // The bound keeps the amount times 100 within 1e15, well inside the range of qint64. "12,5"
    // gives 1250; a negative amount is returned too and is refused later by isValidOptionalAmount.
    if (!ok || !std::isfinite(amount) || std::abs(amount) > 1e13)
        return std::nullopt;
    return qint64(std::llround(amount * 100));
}

void setForwarderMode(ImportedBaumitOrder& order, bool forwarder)
{
    if (order.forwarder == forwarder)
        return;
    order.forwarder = forwarder;
    if (forwarder)
        return;
    // Leaving forwarder mode drops the carrier's data, so none of it returns when the mode is
    // switched on again. The driver's name and phone stay as text.
    order.carrierId.reset();
    order.carrierName.reset();
    order.carrierText.clear();
    order.carrierPriceCents.reset();
    order.carrierPriceText.clear();
    order.pickedCarrierDriver.reset();
}

bool moveBaumitStop(QList<BaumitSourceRow>& rows, QList<ImportedBaumitOrder>& orders, qsizetype orderIndex,
    qsizetype position, int step, const BaumitDestinationMatcher* matcher)
{
    // The checks come before any change, so a result of false leaves both lists untouched.
    if (orderIndex < 0 || orderIndex >= orders.size() || (step != 1 && step != -1))
        return false;
    ImportedBaumitOrder& order = orders[orderIndex];
    const qsizetype target = position + step;
    if (order.isLocked() || position < 0 || target < 0 || position >= order.sourceRows.size()
        || target >= order.sourceRows.size())
        return false;
    const int moved = order.sourceRows.at(position).index;
    const int other = order.sourceRows.at(target).index;
    qsizetype movedAt = -1;
    qsizetype otherAt = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).index == moved)
            movedAt = i;
        else if (rows.at(i).index == other)
            otherAt = i;
    }
    // The row list has to follow the move, otherwise the next regrouping would restore the old
    // sequence. The rows are found by index because rows of other orders may lie between them;
    // those keep their places.
    if (movedAt >= 0 && otherAt >= 0)
        rows.swapItemsAt(movedAt, otherAt);
    order.sourceRows.move(position, target);
    if (matcher != nullptr)
        repriceBaumitOrder(*matcher, order);
    return true;
}

void replaceBaumitSourceRow(QList<BaumitSourceRow>& rows, QList<ImportedBaumitOrder>& orders, const BaumitSourceRow& row,
    const BaumitDestinationMatcher* matcher)
{
    for (BaumitSourceRow& current : rows)
        if (current.index == row.index) {
            // Both keys are collected before the row is overwritten: an edit can move a row to
            // another group, and then the group it left needs a new price as well as the one it
            // joined.
            const QSet<QString> changed{current.groupKey(), row.groupKey()};
            current = row;
            // The new list is complete before it replaces `orders`, so the pointers used in
            // regrouping stay valid. Without a matcher no key is passed and no order is repriced.
            orders = regroupBaumitOrders(orders, rows, matcher != nullptr ? changed : QSet<QString>{}, matcher);
            return;
        }
}

} // namespace quorvane
