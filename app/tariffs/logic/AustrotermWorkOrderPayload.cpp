#include "tariffs/logic/AustrotermWorkOrderPayload.h"

#include "core/runtime/AppErrors.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace quorvane {

namespace {

QString austrotermStopId(const QString& key, const QString& name)
{
    return QUuid::createUuidV5(QUuid::fromString(key), name).toString(QUuid::WithoutBraces);
}

Instant austrotermMidnight(const QDate& day)
{
    return Instant::fromLocalMicros(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
}

bool austrotermVisibleText(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(tags, QStringLiteral(" ")).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return !text.simplified().isEmpty();
}

TripActivity austrotermActivityOf(const ActivityFormRow& row)
{
    TripActivity stop;
    stop.stopId = row.stopId;
    const bool loading = row.activity == ActivityType::loading;
    stop.type = loading ? TripActivityType::loading : TripActivityType::unloading;
    stop.dateTime = *row.dateTime;
    stop.timeType = TimeType::none;
    stop.address = row.address;
    stop.comment = row.comment;
    stop.companyName = row.companyName;
    stop.lat = row.location->latitude;
    stop.lng = row.location->longitude;
    stop.countryCode = QStringLiteral("BG");
    stop.timeZone = QStringLiteral("Europe/Sofia");
    stop.timeZoneSource = TripActivityTimeZoneSource::automatic;
    stop.assignedGoodsIds = row.assignedGoodsIds;
    stop.driverDocumentRequirement = loading ? DriverDocumentRequirement::cmr : DriverDocumentRequirement::pod;
    return stop;
}

double austrotermEuros(qint64 cents)
{
    return double(cents) / 100.0;
}

void appendOnce(QStringList& list, const QString& text)
{
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

} // namespace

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
    if (!isImportedOrderReady(order))
        throw FormatError(QStringLiteral("invalid-austroterm-draft"));
    PreparedAustrotermPayload prepared;
    TripSaveValues& values = prepared.values;

    QHash<QString, QString> goodsOfNumber;
    QList<Goods> goods;
    for (const QString& number : orderNumbersOf(order)) {
        Goods line;
        line.id = austrotermStopId(order.key, QStringLiteral("goods:") + number);
        qint64 pallets = 0;
        double volume = 0;
        QString written;
        for (const AustrotermSourceRow& row : order.rows) {
            if (normalizeOrderNumber(row.orderNumber) != number)
                continue;
            if (written.isEmpty())
                written = row.orderNumber.trimmed();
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
    ActivityFormRow loading;
    loading.stopId = austrotermStopId(order.key, QStringLiteral("loading"));
    loading.activity = ActivityType::loading;
    loading.dateTime = austrotermMidnight(*order.loadingDate);
    loading.timeType = ActivityTimeType::none;
    loading.companyName = inputs.customerName;
    loading.address = inputs.loadingSite.address;
    loading.placeId = inputs.loadingSite.placeId;
    if (inputs.loadingSite.lat && inputs.loadingSite.lng)
        loading.location = LatLng{*inputs.loadingSite.lat, *inputs.loadingSite.lng};
    loading.comment = order.loadingComment;
    loading.countryCode = QStringLiteral("BG");
    loading.timeZone = QStringLiteral("Europe/Sofia");
    loading.timeZoneSource = TripActivityTimeZoneSource::automatic;
    QList<QString> allGoods;
    for (const Goods& line : std::as_const(goods))
        allGoods.append(line.id);
    loading.assignedGoodsIds = allGoods;
    loading.driverDocumentRequirement = DriverDocumentRequirement::cmr;
    loading.addressResolutionState = ActivityAddressResolutionState::resolved;
    rows.append(loading);

    for (const auto& [addressKey, group] : addressGroupsOf(order)) {
        const AustrotermSourceRow& first = group.first();
        ActivityFormRow unloading;
        const QString label = austrotermStopAddressLabel(first);
        unloading.stopId = austrotermStopId(order.key, QStringLiteral("unloading:") + addressKey);
        unloading.activity = ActivityType::unloading;
        if (first.deliveryDate)
            unloading.dateTime = austrotermMidnight(*first.deliveryDate);
        unloading.timeType = ActivityTimeType::none;
        QStringList companies;
        QStringList comments;
        QList<QString> assigned;
        for (const AustrotermSourceRow& row : group) {
            appendOnce(companies, row.company.trimmed());
            QStringList own;
            appendOnce(own, row.deliveryText);
            appendOnce(own, row.phone);
            appendOnce(comments, own.join(u'\n'));
            const QString id = goodsOfNumber.value(normalizeOrderNumber(row.orderNumber));
            if (!id.isEmpty() && !assigned.contains(id))
                assigned.append(id);
        }
        unloading.companyName = companies.join(QStringLiteral(" / "));
        if (!comments.isEmpty())
            unloading.comment = comments.join(u'\n');
        unloading.address = label;
        unloading.countryCode = QStringLiteral("BG");
        unloading.timeZone = QStringLiteral("Europe/Sofia");
        unloading.timeZoneSource = TripActivityTimeZoneSource::automatic;
        unloading.assignedGoodsIds = assigned;
        unloading.driverDocumentRequirement = DriverDocumentRequirement::pod;
        const auto resolution = inputs.resolvedAddresses.find(label);
        const bool accepted = resolution != inputs.resolvedAddresses.end() && isResolvedWithCoordinates(*resolution)
            && (!resolution->countryCode || resolution->countryCode->compare(u"BG", Qt::CaseInsensitive) == 0);
        if (accepted) {
            unloading.placeId = resolution->placeId;
            unloading.location = LatLng{*resolution->lat, *resolution->lng};
            unloading.addressResolutionState = ActivityAddressResolutionState::resolved;
        } else {
            unloading.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
            unloading.addressResolutionIssue = QStringLiteral("address-not-validated");
        }
        rows.append(unloading);
    }
    for (const ActivityFormRow& row : std::as_const(rows))
        if (row.location && row.dateTime)
            values.stops.append(austrotermActivityOf(row));
    prepared.unresolvedRows = int(rows.size() - values.stops.size());
    if (prepared.unresolvedRows > 0)
        values.activityFormRows = serializeStopRows(rows);

    const qint64 revenue = *order.revenueCents;
    const bool forwarding = order.forwarding;
    if (!forwarding || order.carrierPriceCents) {
        PricingConfiguration pricing;
        pricing.pricingType = PricingType::rateBased;
        pricing.ratePrice = austrotermEuros(revenue);
        pricing.currency = QStringLiteral("EUR");
        pricing.isForwarder = forwarding;
        pricing.supplierPrice = austrotermEuros(revenue);
        pricing.clientPrice = forwarding ? austrotermEuros(*order.carrierPriceCents) : 0;
        pricing.calculatedTotal = forwarding ? pricing.supplierPrice : pricing.ratePrice;
        pricing.profit = forwarding ? austrotermEuros(revenue - *order.carrierPriceCents) : 0;
        values.pricingConfiguration = pricing;
    }
    values.typedTruckPlate = order.truckPlate.trimmed();
    values.truckId = order.pickedTruckId;
    values.trailerId = order.pickedTrailerId;
    values.driverId = order.pickedDriverId;
    if (!order.trailerPlate.trimmed().isEmpty())
        values.trailerPlateNumber = order.trailerPlate.trimmed();
    if (!order.driverName.trimmed().isEmpty())
        values.driverName = order.driverName.trimmed();
    if (!order.driverPhone.trimmed().isEmpty())
        values.driverPhone = order.driverPhone.trimmed();
    values.isForwarder = forwarding;
    if (!forwarding) {
        values.customerId = inputs.customerId;
        values.customerName = inputs.customerName;
        values.paymentTermDays = 30;
    } else {
        values.customerId = order.carrierId;
        values.customerName = order.carrierName;
        values.supplierId = inputs.customerId;
        values.supplierName = inputs.customerName;
        values.supplierOrderNumber = orderNumbersOf(order).join(u'/');
        values.supplierPaymentTermDays = 30;
        values.supplierPrice = austrotermEuros(revenue);
        values.clientPaymentTermDays = 30;
        if (order.carrierPriceCents) {
            values.clientPrice = austrotermEuros(*order.carrierPriceCents);
            values.forwarderProfit = austrotermEuros(revenue - *order.carrierPriceCents);
        }
    }
    if (order.defaultComment && austrotermVisibleText(*order.defaultComment))
        values.additionalComments = order.defaultComment;
    return prepared;
}

} // namespace quorvane
