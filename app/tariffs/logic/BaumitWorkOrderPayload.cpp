#include "tariffs/logic/BaumitWorkOrderPayload.h"

#include "core/runtime/AppErrors.h"
#include "tariffs/logic/PlaceNames.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QRegularExpression>
#include <QDateTime>
#include <QUuid>

#include <cmath>

namespace quorvane {

namespace {

bool validPosition(std::optional<double> lat, std::optional<double> lng)
{
    return lat && lng && std::isfinite(*lat) && std::isfinite(*lng) && std::abs(*lat) <= 90 && std::abs(*lng) <= 180;
}

Instant wallClock(const QDate& day, int hour)
{
    return Instant::fromLocalMicros(QDateTime(day, QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
}

QString stopIdOf(const QString& key, const QString& name)
{
    return QUuid::createUuidV5(QUuid::fromString(key), name).toString(QUuid::WithoutBraces);
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

bool hasVisibleText(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(tags, QStringLiteral(" ")).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return !text.simplified().isEmpty();
}

TripActivity activityOf(const ActivityFormRow& row)
{
    TripActivity stop;
    stop.stopId = row.stopId;
    stop.type = row.activity == ActivityType::loading ? TripActivityType::loading : TripActivityType::unloading;
    stop.dateTime = *row.dateTime;
    stop.timeType = row.activity == ActivityType::loading ? TimeType::deadline : TimeType::none;
    stop.address = row.address;
    stop.comment = row.comment;
    stop.companyName = row.companyName;
    stop.isCityLevelLocation = false;
    stop.lat = row.location->latitude;
    stop.lng = row.location->longitude;
    stop.countryCode = QStringLiteral("BG");
    stop.timeZone = QStringLiteral("Europe/Sofia");
    stop.timeZoneSource = TripActivityTimeZoneSource::automatic;
    stop.assignedGoodsIds = row.assignedGoodsIds;
    stop.driverDocumentRequirement = row.activity == ActivityType::loading ? DriverDocumentRequirement::cmr
                                                                          : DriverDocumentRequirement::pod;
    return stop;
}

double euros(qint64 cents)
{
    return double(cents) / 100.0;
}

} // namespace

QString baumitCityLabel(const QString& city)
{
    return city.trimmed() + QStringLiteral(", България");
}

PreparedBaumitPayload buildBaumitWorkOrderPayload(const ImportedBaumitOrder& order, const BaumitPayloadInputs& inputs)
{
    if (!order.isReady())
        throw FormatError(QStringLiteral("invalid-baumit-draft"));
    const BaumitSourceRow& first = order.sourceRows.first();
    const BaumitPlant plant = *first.plantValue();
    const Address& site = plant == BaumitPlant::yambol ? inputs.yambolSite : inputs.elinPelinSite;
    if (inputs.configCompanyId != inputs.tariffCompanyId || site.companyId != inputs.configCompanyId
        || !validPosition(site.lat, site.lng))
        throw StateError(QStringLiteral("invalid-baumit-configuration"));

    const QDate day = *first.loadingDateValue();
    PreparedBaumitPayload prepared;
    TripSaveValues& values = prepared.values;

    Goods goods;
    goods.id = order.key;
    goods.type = GoodsType::palletized;
    goods.subType = GoodsSubType::euroPallet;
    goods.weight = 23000;
    goods.weightUnit = WeightUnit::kg;
    goods.length = 120;
    goods.width = 80;
    goods.additionalInfo = order.goodsDescription();
    values.goods = QList<Goods>{goods};

    QList<ActivityFormRow> rows;
    ActivityFormRow loading;
    loading.stopId = stopIdOf(order.key, QStringLiteral("loading"));
    loading.activity = ActivityType::loading;
    loading.dateTime = wallClock(day, 15);
    loading.timeType = ActivityTimeType::deadline;
    loading.companyName = QStringLiteral("Баумит");
    loading.address = site.address;
    loading.placeId = site.placeId;
    loading.location = LatLng{*site.lat, *site.lng};
    loading.comment = trimmedOrNone(order.commentsLoaded ? order.loadingComment.value_or(QString())
                                                         : site.lastUsedComment.value_or(QString()));
    loading.countryCode = QStringLiteral("BG");
    loading.timeZone = QStringLiteral("Europe/Sofia");
    loading.timeZoneSource = TripActivityTimeZoneSource::automatic;
    loading.assignedGoodsIds = QList<QString>{order.key};
    loading.driverDocumentRequirement = DriverDocumentRequirement::cmr;
    loading.addressResolutionState = ActivityAddressResolutionState::resolved;
    rows.append(loading);

    for (const BaumitSourceRow& source : order.sourceRows) {
        ActivityFormRow unloading;
        const QString label = baumitCityLabel(source.city);
        unloading.stopId = stopIdOf(order.key, QStringLiteral("unloading:%1").arg(source.index));
        unloading.activity = ActivityType::unloading;
        unloading.dateTime = wallClock(day.addDays(1), 0);
        unloading.timeType = ActivityTimeType::none;
        unloading.companyName = simplifyPlaceText(source.client);
        unloading.address = label;
        unloading.countryCode = QStringLiteral("BG");
        unloading.timeZone = QStringLiteral("Europe/Sofia");
        unloading.timeZoneSource = TripActivityTimeZoneSource::automatic;
        unloading.driverDocumentRequirement = DriverDocumentRequirement::pod;
        const auto resolution = inputs.resolvedCities.find(label);
        const bool usable = resolution != inputs.resolvedCities.end()
            && resolution->status == SafeAddressResolutionStatus::resolved && validPosition(resolution->lat, resolution->lng)
            && (!resolution->countryCode || resolution->countryCode->compare(u"BG", Qt::CaseInsensitive) == 0);
        if (usable) {
            unloading.placeId = resolution->placeId;
            unloading.location = LatLng{*resolution->lat, *resolution->lng};
            unloading.addressResolutionState = ActivityAddressResolutionState::resolved;
        } else {
            unloading.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
            unloading.addressResolutionIssue = QStringLiteral("address-not-validated");
            ++prepared.unresolvedCities;
        }
        rows.append(unloading);
    }
    for (const ActivityFormRow& row : std::as_const(rows))
        if (row.location)
            values.stops.append(activityOf(row));
    if (prepared.unresolvedCities > 0)
        values.activityFormRows = serializeStopRows(rows);

    const bool forwarder = order.forwarder;
    if (order.baumitPriceCents && (!forwarder || order.carrierPriceCents)) {
        PricingConfiguration pricing;
        pricing.pricingType = PricingType::rateBased;
        pricing.ratePrice = euros(*order.baumitPriceCents);
        pricing.currency = QStringLiteral("EUR");
        pricing.isForwarder = forwarder;
        pricing.supplierPrice = euros(*order.baumitPriceCents);
        pricing.clientPrice = forwarder ? euros(*order.carrierPriceCents) : 0;
        pricing.calculatedTotal = forwarder ? pricing.supplierPrice : pricing.ratePrice;
        pricing.profit = forwarder ? euros(*order.baumitPriceCents - *order.carrierPriceCents) : 0;
        values.pricingConfiguration = pricing;
    }

    values.typedTruckPlate = order.truckPlate.trimmed();
    values.truckId = order.pickedTruckId;
    values.trailerId = order.pickedTrailerId;
    values.trailerPlateNumber = trimmedOrNone(order.trailerPlate);
    values.driverId = order.pickedDriverId;
    values.driverName = trimmedOrNone(order.driverName);
    values.driverPhone = trimmedOrNone(order.driverPhone);
    values.isForwarder = forwarder;
    const auto contact = [](const std::optional<BaumitPartyContact>& party, std::optional<QString>& id,
                             std::optional<QString>& name, std::optional<QString>& phone, std::optional<QString>& email) {
        if (!party)
            return;
        id = party->id;
        name = party->name;
        phone = party->phone;
        email = party->email;
    };
    if (!forwarder) {
        values.customerId = inputs.baumitCustomerId;
        values.customerName = inputs.baumitCustomerName;
        values.paymentTermDays = 30;
        contact(inputs.baumitContact, values.contractorId, values.contractorName, values.contractorPhone,
            values.contractorEmail);
    } else {
        if (order.carrierId) {
            values.customerId = order.carrierId;
            values.customerName = order.carrierName;
        }
        values.supplierId = inputs.baumitCustomerId;
        values.supplierName = inputs.baumitCustomerName;
        contact(inputs.baumitContact, values.supplierContractorId, values.supplierContractorName,
            values.supplierContractorPhone, values.supplierContractorEmail);
        values.supplierPaymentTermDays = 30;
        values.clientPaymentTermDays = 30;
        if (order.baumitPriceCents)
            values.supplierPrice = euros(*order.baumitPriceCents);
        if (order.carrierPriceCents)
            values.clientPrice = euros(*order.carrierPriceCents);
        if (order.baumitPriceCents && order.carrierPriceCents)
            values.forwarderProfit = euros(*order.baumitPriceCents - *order.carrierPriceCents);
        contact(inputs.carrierContact, values.contractorId, values.contractorName, values.contractorPhone,
            values.contractorEmail);
    }
    if (order.commentsLoaded && order.additionalComments && hasVisibleText(*order.additionalComments))
        values.additionalComments = order.additionalComments;
    return prepared;
}

} // namespace quorvane
