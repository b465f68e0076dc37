/*
 * Turns one ready imported order into the values for saving a work order. Goods lines are built
 * first, because the loading and unloading stops refer to them by id. The stops are then made as
 * form rows, and those with both a location and a time become real stops, while the rest are
 * counted for review. Last come pricing and parties, where forwarding changes who is customer and
 * who is supplier.
 */
#include "tariffs/logic/AustrotermWorkOrderPayload.h"

#include "core/runtime/AppErrors.h"
#include "tariffs/logic/ImportedWorkOrderPayload.h"
#include "work_orders/api/ActivityFormRow.h"

#include <cmath>

namespace quorvane {

namespace {

void appendOnce(QStringList& list, const QString& text)
{
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

} // namespace

// The city "Пловдив" with the street "бул. Марица 1" gives "Пловдив, бул. Марица 1, България". The
// label is also the lookup key for resolved addresses, so a change here must reach whoever fills
// that hash.
QString austrotermStopAddressLabel(const AustrotermSourceRow& row)
{
    QStringList parts{row.city.trimmed()};
    const QString street = row.street.trimmed();
    if (!street.isEmpty() && street != parts.first())
        parts.append(street);
    parts.append(QStringLiteral("България"));
    return parts.join(QStringLiteral(", "));
}

PreparedAustrotermPayload buildAustrotermWorkOrderPayload(
    const ImportedAustrotermOrder& order, const AustrotermPayloadInputs& inputs)
{
    // The loading date and the revenue are dereferenced further down without a test of their own
    // and rely on this check.
    if (!isImportedOrderReady(order))
        throw FormatError(QStringLiteral("invalid-austroterm-draft"));
    PreparedAustrotermPayload prepared;
    TripSaveValues& values = prepared.values;

    QHash<QString, QString> goodsOfNumber;
    QList<Goods> goods;
    for (const QString& number : orderNumbersOf(order)) {
        Goods line;
        line.id = importedOrderPartId(order.key, QStringLiteral("goods:") + number);
        qint64 pallets = 0;
        double volume = 0;
        QString written;
        for (const AustrotermSourceRow& row : order.rows) {
            // Rows are matched by normalized number, so "0045" and "45" add up to one goods line.
            // The line's text keeps the first spelling that is not blank.
            if (normalizeOrderNumber(row.orderNumber) != number)
                continue;
            if (written.isEmpty())
                written = row.orderNumber.trimmed();
            // The fraction is cut per row before adding: rows of 1.5 and 1.5 pallets give 2, not
            // 3. A missing count or volume adds 0.
            pallets += qint64(std::trunc(row.pallets.value_or(0)));
            volume += row.volume.value_or(0);
        }
        line.quantity = pallets;
        line.type = GoodsType::palletized;
        line.subType = GoodsSubType::euroPallet;
        line.weightUnit = WeightUnit::kg;
        line.cbm = volume;
        line.isCustomCbm = true;
        line.additionalInfo = written;
        goodsOfNumber.insert(number, line.id);
        goods.append(line);
    }
    values.goods = goods;

    QList<ActivityFormRow> rows;
    QList<QString> allGoods;
    for (const Goods& line : std::as_const(goods))
        allGoods.append(line.id);
    rows.append(importedLoadingRow(importedOrderPartId(order.key, QStringLiteral("loading")),
        importedStopTime(*order.loadingDate, 0), ActivityTimeType::none, inputs.customerName, inputs.loadingSite,
        order.loadingComment, allGoods));

    for (const auto& [addressKey, group] : addressGroupsOf(order)) {
        // The first row of the group sets the label and the delivery date for the whole stop, so a
        // group must not be empty.
        const AustrotermSourceRow& first = group.first();
        const QString label = austrotermStopAddressLabel(first);
        const auto resolution = inputs.resolvedAddresses.find(label);
        // A resolved address is used only with coordinates and when its country is BG or not
        // given. Otherwise the row gets a null address and keeps just its label.
        const bool accepted = resolution != inputs.resolvedAddresses.end() && isResolvedWithCoordinates(*resolution)
            && (!resolution->countryCode || resolution->countryCode->compare(u"BG", Qt::CaseInsensitive) == 0);
        ActivityFormRow unloading = importedUnloadingRow(importedOrderPartId(order.key, QStringLiteral("unloading:") + addressKey),
            label, accepted ? &*resolution : nullptr);
        if (first.deliveryDate)
            unloading.dateTime = importedStopTime(*first.deliveryDate, 0);
        QStringList companies;
        QStringList comments;
        QList<QString> assigned;
        for (const AustrotermSourceRow& row : group) {
            appendOnce(companies, row.company.trimmed());
            // Text and phone of one row form a block, and a block repeated by another row appears
            // once in the stop's comment.
            QStringList own;
            appendOnce(own, row.deliveryText);
            appendOnce(own, row.phone);
            appendOnce(comments, own.join(u'\n'));
            const QString id = goodsOfNumber.value(normalizeOrderNumber(row.orderNumber));
            // A row whose number has no goods line yields an empty id and is skipped; two rows of
            // one number assign their line once.
            if (!id.isEmpty() && !assigned.contains(id))
                assigned.append(id);
        }
        unloading.companyName = companies.join(QStringLiteral(" / "));
        if (!comments.isEmpty())
            unloading.comment = comments.join(u'\n');
        unloading.assignedGoodsIds = assigned;
        rows.append(unloading);
    }
    for (const ActivityFormRow& row : std::as_const(rows))
        if (row.location && row.dateTime)
            values.stops.append(importedStopOf(row, TimeType::none));
    prepared.unresolvedRows = int(rows.size() - values.stops.size());
    // One incomplete row is enough to store the whole list, including the rows that did become
    // stops. With four rows and three stops, unresolvedRows is 1 and all four are serialized.
    if (prepared.unresolvedRows > 0)
        values.activityFormRows = serializeStopRows(rows);

    const qint64 revenue = *order.revenueCents;
    const bool forwarding = order.forwarding;
    // Own transport gets a pricing in any case, forwarding only once the carrier's price is known.
    if (!forwarding || order.carrierPriceCents)
        values.pricingConfiguration = importedOrderPricing(revenue, forwarding, order.carrierPriceCents);
    applyImportedCrew(values, order, forwarding);
    if (!forwarding) {
        values.customerId = inputs.customerId;
        values.customerName = inputs.customerName;
        values.paymentTermDays = 30;
    } else {
        // In forwarding the carrier takes the customer fields and the ordering customer the
        // supplier fields. buildAustrotermReport relies on this: it recognises the customer by
        // supplierId and reads the revenue back from supplierPrice.
        values.customerId = order.carrierId;
        values.customerName = order.carrierName;
        values.supplierId = inputs.customerId;
        values.supplierName = inputs.customerName;
        values.supplierOrderNumber = orderNumbersOf(order).join(u'/');
        values.supplierPaymentTermDays = 30;
        values.supplierPrice = eurosOfCents(revenue);
        values.clientPaymentTermDays = 30;
        if (order.carrierPriceCents) {
            values.clientPrice = eurosOfCents(*order.carrierPriceCents);
            // Subtracting in whole cents before converting avoids rounding drift: 50000 less 42000
            // cents is 80 euros. The profit is negative when the carrier costs more than the
            // revenue.
            values.forwarderProfit = eurosOfCents(revenue - *order.carrierPriceCents);
        }
    }
    if (order.defaultComment && importedCommentShowsText(*order.defaultComment))
        values.additionalComments = order.defaultComment;
    return prepared;
}

} // namespace quorvane
