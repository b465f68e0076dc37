#include "work_orders/editor/ExtractedWorkOrderReading.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ExtractedOrderApplier.h"
#include "work_orders/editor/TripEditorForm.h"

#include <cmath>

namespace quorvane {

namespace {

std::optional<QString> trimmed(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        return text->trimmed();
    return std::nullopt;
}

} // namespace

QList<ImportedStop> importedStopsFromExtraction(const ExtractedWorkOrder& order)
{
    QList<ImportedStop> stops;
    for (const ExtractedActivity& activity : order.activities) {
        const std::optional<QString> address = trimmed(activity.address);
        if (!address || activity.notParsed)
            continue;
        ImportedStop stop;
        stop.address = *address;
        stop.companyName = trimmed(activity.companyName).value_or(QString());
        stop.comment = trimmed(activity.comment).value_or(QString());
        stop.reference = trimmed(activity.reference).value_or(QString());
        stop.activityType = activity.type.value_or(u"loading"_qs);
        stop.dateTime = activity.dateTime;
        if (activity.timeType)
            stop.timeType = enumFromName<ActivityTimeType>(*activity.timeType);
        if (activity.endDateTime)
            stop.slotEnd = activity.endDateTime->toDateTime().time();
        stops.append(stop);
    }
    return stops;
}

int fillEditorFromExtraction(ProviderContainer& c, const ExtractedWorkOrder& order)
{
    ExtractedOrderApplier applier(c);
    const bool forwarder = applier.forwarderMode(order.mode());
    if (forwarder != c.read(editorIsForwarderProvider)) {
        c.set(editorIsForwarderProvider, forwarder);
        EditorPricingNotifier(c).setPricingForwarderMode(forwarder);
    }

    const std::optional<QString> number = trimmed(order.workOrderNumber);
    const std::optional<QString> ordering = order.counterparty ? trimmed(order.counterparty->name) : std::nullopt;
    c.set(editorSupplierProvider, std::optional<Customer>());
    c.set(editorCustomerProvider, std::optional<Customer>());
    if (forwarder) {
        // The ordering party hands the order on: it is the supplier, its number the supplier's.
        if (number) {
            c.set(editorSupplierOrderNumberProvider, number);
            EditorPricingNotifier(c).setPricingSupplierOrderNumber(number);
        }
        c.set(editorSupplierNameProvider, ordering);
    } else {
        c.set(editorSupplierOrderNumberProvider, std::optional<QString>());
        c.set(editorSupplierNameProvider, std::optional<QString>());
        c.set(editorCustomerNameProvider, ordering);
    }

    if (const std::optional<QString> plate = trimmed(order.vehiclePlate)) {
        c.set(editorTruckProvider, std::optional<Truck>());
        c.set(editorTruckPlateProvider, plate);
    }
    if (const std::optional<QString> plate = trimmed(order.trailerPlate)) {
        c.set(editorTrailerProvider, std::optional<Truck>());
        c.set(editorTrailerPlateProvider, plate);
    }
    if (const std::optional<QString> name = trimmed(order.driverName)) {
        c.set(editorDriverProvider, std::optional<Worker>());
        c.set(editorDriverNameProvider, name);
    }
    c.set(editorDriverPhoneProvider, applier.driverPhone(trimmed(order.driverPhone)));
    if (const std::optional<Goods> goods = goodsFromExtractedCargo(order.cargoDescription))
        c.set(editorGoodsProvider, QList<Goods>{*goods});

    if (order.paymentTermDays) {
        const qint64 days = *order.paymentTermDays;
        ExtractedOrderFormBuffer& buffer = applier.buffer();
        buffer.paymentTerms = (days == 30 || days == 45 || days == 90) ? QString::number(days) : u"custom"_qs;
        buffer.customPaymentDays = QString::number(days);
        if (forwarder)
            applier.applySupplierPaymentTerms();
        else
            applier.applyPaymentTerms();
    }

    if (order.totalAmount && std::isfinite(*order.totalAmount)) {
        if (forwarder)
            EditorPricingNotifier(c).setPricingSupplierPrice(*order.totalAmount);
        else
            EditorPricingNotifier(c).setPricingRatePrice(*order.totalAmount);
    }
    if (const std::optional<QString> currency = trimmed(order.currency))
        EditorPricingNotifier(c).setPricingCurrency(currency->toUpper());
    return int(order.activities.size());
}

QString extractionAppliedMessage(int activities, Language language)
{
    return language == Language::english ? u"OCR data applied! %1 activities."_qs.arg(activities)
                                         : u"OCR данните са приложени! Дейности: %1."_qs.arg(activities);
}

} // namespace quorvane
