#include "work_orders/editor/ExtractedWorkOrderReading.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ExtractedOrderApplier.h"
#include "work_orders/editor/TripEditorForm.h"

#include <cmath>

namespace quorvane {

namespace {

std::optional<QString> textAt(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(found->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<double> numberAt(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_number() && std::isfinite(found->get<double>()))
        return found->get<double>();
    if (found->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(found->get<std::string>()).trimmed().replace(u',', u'.').toDouble(&ok);
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

const Json& memberOf(const Json& object, const char* key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

void setText(ProviderContainer& c, const EditorValueProvider<std::optional<QString>>& provider, const std::optional<QString>& value)
{
    c.set(provider, value);
}

} // namespace

QList<ImportedStop> importedStopsFromExtraction(const Json& data)
{
    QList<ImportedStop> stops;
    const Json& activities = memberOf(data, "activities");
    if (!activities.is_array())
        return stops;
    for (const Json& activity : activities) {
        const std::optional<QString> address = textAt(activity, "address");
        if (!address)
            continue;
        ImportedStop stop;
        stop.address = *address;
        stop.companyName = textAt(activity, "companyName").value_or(QString());
        stop.comment = textAt(activity, "comment").value_or(QString());
        stop.reference = textAt(activity, "reference").value_or(QString());
        stop.activityType = textAt(activity, "type").value_or(u"loading"_qs);
        if (const std::optional<QString> when = textAt(activity, "dateTime"))
            stop.dateTime = Instant::parseIso(*when);
        if (const std::optional<QString> kind = textAt(activity, "timeType"))
            stop.timeType = enumFromName<ActivityTimeType>(*kind);
        if (const std::optional<QString> end = textAt(activity, "slotEndTime")) {
            if (const std::optional<Instant> slotEnd = Instant::parseIso(*end))
                stop.slotEnd = slotEnd->toDateTime().time();
        }
        stops.append(stop);
    }
    return stops;
}

int fillEditorFromExtraction(ProviderContainer& c, const Json& data)
{
    ExtractedOrderApplier applier(c);
    const TripOcrOrderMode mode
        = enumFromName<TripOcrOrderMode>(textAt(data, "orderMode").value_or(QString())).value_or(TripOcrOrderMode::unknown);
    const bool forwarder = applier.forwarderMode(mode);
    if (forwarder != c.read(editorIsForwarderProvider)) {
        c.set(editorIsForwarderProvider, forwarder);
        EditorPricingNotifier(c).setPricingForwarderMode(forwarder);
    }

    const std::optional<QString> number = textAt(data, "tripNumber");
    const std::optional<QString> ordering = textAt(memberOf(data, "supplierIssuerParty"), "name");
    const std::optional<QString> recipient = textAt(memberOf(data, "shipperRecipientParty"), "name");
    if (forwarder) {
        if (number) {
            setText(c, editorSupplierOrderNumberProvider, number);
            EditorPricingNotifier(c).setPricingSupplierOrderNumber(number);
        }
        c.set(editorSupplierProvider, std::optional<Customer>());
        setText(c, editorSupplierNameProvider, ordering);
        c.set(editorCustomerProvider, std::optional<Customer>());
        setText(c, editorCustomerNameProvider, recipient);
    } else {
        setText(c, editorSupplierOrderNumberProvider, std::nullopt);
        c.set(editorSupplierProvider, std::optional<Customer>());
        setText(c, editorSupplierNameProvider, std::nullopt);
        c.set(editorCustomerProvider, std::optional<Customer>());
        setText(c, editorCustomerNameProvider, ordering);
    }

    if (const std::optional<QString> plate = textAt(memberOf(data, "vehicle"), "plateNumber")) {
        c.set(editorTruckProvider, std::optional<Truck>());
        setText(c, editorTruckPlateProvider, plate);
    }
    if (const std::optional<QString> plate = textAt(memberOf(data, "trailer"), "plateNumber")) {
        c.set(editorTrailerProvider, std::optional<Truck>());
        setText(c, editorTrailerPlateProvider, plate);
    }
    const Json& driver = memberOf(data, "driver");
    if (const std::optional<QString> name = textAt(driver, "name")) {
        c.set(editorDriverProvider, std::optional<Worker>());
        setText(c, editorDriverNameProvider, name);
    }
    setText(c, editorDriverPhoneProvider, applier.driverPhone(textAt(driver, "phone")));

    if (const std::optional<double> days = numberAt(memberOf(data, "paymentTerms"), "days")) {
        const qint64 whole = qint64(std::llround(*days));
        ExtractedOrderFormBuffer& buffer = applier.buffer();
        buffer.paymentTerms = (whole == 30 || whole == 45 || whole == 90) ? QString::number(whole) : u"custom"_qs;
        buffer.customPaymentDays = QString::number(whole);
        if (forwarder)
            applier.applySupplierPaymentTerms();
        else
            applier.applyPaymentTerms();
    }

    const Json& pricing = memberOf(data, "pricing");
    if (const std::optional<double> amount = numberAt(pricing, "totalAmount")) {
        if (forwarder)
            EditorPricingNotifier(c).setPricingSupplierPrice(*amount);
        else
            EditorPricingNotifier(c).setPricingRatePrice(*amount);
    }
    if (const std::optional<QString> currency = textAt(pricing, "currency"))
        EditorPricingNotifier(c).setPricingCurrency(currency->toUpper());

    const Json& activities = memberOf(data, "activities");
    return activities.is_array() ? int(activities.size()) : 0;
}

QString extractionAppliedMessage(int activities, Language language)
{
    return language == Language::english ? u"OCR data applied! %1 activities."_qs.arg(activities)
                                         : u"OCR данните са приложени! Дейности: %1."_qs.arg(activities);
}

} // namespace quorvane
