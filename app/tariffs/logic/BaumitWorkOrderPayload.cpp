/*
 * Turns one ready order into the values a work order is saved with. The order and the
 * configuration are checked first; then form rows are built, loading before unloading, and the
 * stops are drawn from the rows that have a location. Pricing, crew and parties follow, and the
 * forwarder flag decides which fields Baumit and the carrier fill.
 */
#include "tariffs/logic/BaumitWorkOrderPayload.h"

#include "core/runtime/AppErrors.h"
#include "core/util/TextHelpers.h"
#include "tariffs/logic/ImportedWorkOrderPayload.h"
#include "tariffs/logic/PlaceNames.h"
#include "work_orders/api/ActivityFormRow.h"

#include <cmath>

namespace quorvane {

namespace {

// Both coordinates are needed and the limits are inclusive, so 90 and 180 pass.
bool validPosition(std::optional<double> lat, std::optional<double> lng)
{
    return lat && lng && std::isfinite(*lat) && std::isfinite(*lng) && std::abs(*lat) <= 90 && std::abs(*lng) <= 180;
}

} // namespace

// The result is both the address of the stop and the key looked up in resolvedCities, so whoever
// fills that hash must form its keys the same way. " София " gives "София, България".
QString baumitCityLabel(const QString& city)
{
    return city.trimmed() + QStringLiteral(", България");
}

PreparedBaumitPayload buildBaumitWorkOrderPayload(const ImportedBaumitOrder& order, const BaumitPayloadInputs& inputs)
{
    // This has to come first: the code below takes the first source row and dereferences its plant
    // and loading date unchecked.
    if (!order.isReady())
        throw FormatError(QStringLiteral("invalid-baumit-draft"));
    const BaumitSourceRow& first = order.sourceRows.first();
    const BaumitPlant plant = *first.plantValue();
    const Address& site = plant == BaumitPlant::yambol ? inputs.yambolSite : inputs.elinPelinSite;
    // Only the site of the order's own plant is checked, so a gap in the other one does not block
    // this order.
    if (inputs.configCompanyId != inputs.tariffCompanyId || site.companyId != inputs.configCompanyId
        || !validPosition(site.lat, site.lng))
        throw StateError(QStringLiteral("invalid-baumit-configuration"));

    const QDate day = *first.loadingDateValue();
    PreparedBaumitPayload prepared;
    TripSaveValues& values = prepared.values;

    Goods goods;
    // The loading row below assigns its goods by this same id. One line with a fixed weight stands
    // for the whole order, however many source rows it has.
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
    // Once comments are loaded the order's own loading comment counts, even when absent; the
    // site's last used comment serves only before that.
    rows.append(importedLoadingRow(importedOrderPartId(order.key, QStringLiteral("loading")), importedStopTime(day, 15),
        ActivityTimeType::deadline, QStringLiteral("Баумит"), site,
        trimToNull(order.commentsLoaded ? order.loadingComment.value_or(QString()) : site.lastUsedComment.value_or(QString())),
        QList<QString>{order.key}));

    for (const BaumitSourceRow& source : order.sourceRows) {
        const QString label = baumitCityLabel(source.city);
        const auto resolution = inputs.resolvedCities.find(label);
        // A resolution without a country code is accepted, and "bg" counts as "BG"; any other
        // country leaves the city for review.
        const bool usable = resolution != inputs.resolvedCities.end()
            && resolution->status == SafeAddressResolutionStatus::resolved && validPosition(resolution->lat, resolution->lng)
            && (!resolution->countryCode || resolution->countryCode->compare(u"BG", Qt::CaseInsensitive) == 0);
        // The row index in the name keeps the ids apart when two source rows share a city.
        ActivityFormRow unloading = importedUnloadingRow(
            importedOrderPartId(order.key, QStringLiteral("unloading:%1").arg(source.index)), label, usable ? &*resolution : nullptr);
        // Unloading falls on the next calendar day, so loading on 30 April gives 1 May.
        unloading.dateTime = importedStopTime(day.addDays(1), 0);
        unloading.companyName = simplifyPlaceText(source.client);
        if (!usable)
            ++prepared.unresolvedCities;
        rows.append(unloading);
    }
    // importedStopOf dereferences the location, so rows without one are left out. The loading row
    // has one, as its position was checked above.
    for (const ActivityFormRow& row : std::as_const(rows))
        if (row.location)
            values.stops.append(importedStopOf(row, TimeType::deadline));
    // Unresolved rows are missing from the stops, so the full rows travel along for them: three
    // source rows with one unresolved city give three stops and four form rows.
    if (prepared.unresolvedCities > 0)
        values.activityFormRows = serializeStopRows(rows);

    const bool forwarder = order.forwarder;
    // importedOrderPricing dereferences the carrier price when forwarding, so both prices must be
    // known then; own transport needs just the first.
    if (order.baumitPriceCents && (!forwarder || order.carrierPriceCents))
        values.pricingConfiguration = importedOrderPricing(*order.baumitPriceCents, forwarder, order.carrierPriceCents);

    applyImportedCrew(values, order, forwarder);
    const auto contact = [](const std::optional<BaumitPartyContact>& party, std::optional<QString>& id,
                             std::optional<QString>& name, std::optional<QString>& phone, std::optional<QString>& email) {
        // An absent party leaves the fields untouched, while a present one overwrites all four,
        // even with none.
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
            values.supplierPrice = eurosOfCents(*order.baumitPriceCents);
        if (order.carrierPriceCents)
            values.clientPrice = eurosOfCents(*order.carrierPriceCents);
        // Subtracted in cents before the conversion, and it may be negative: 150000 and 165000
        // give -150 euros.
        if (order.baumitPriceCents && order.carrierPriceCents)
            values.forwarderProfit = eurosOfCents(*order.baumitPriceCents - *order.carrierPriceCents);
        contact(inputs.carrierContact, values.contractorId, values.contractorName, values.contractorPhone,
            values.contractorEmail);
    }
    // The HTML is passed on unchanged; a comment of bare markup such as "<p></p>" is left out.
    if (order.commentsLoaded && order.additionalComments && importedCommentShowsText(*order.additionalComments))
        values.additionalComments = order.additionalComments;
    return prepared;
}

} // namespace quorvane
