/*
 * Builds a work order in memory from what the open editor holds, so that an invoice can be made
 * from it without saving. The caller first runs invoiceSourceRows, which refuses a form that lacks
 * the needed values and picks out the complete activities. Those rows then go to
 * buildUnsavedTripForInvoice, which does not repeat the checks. Both only read the editor's
 * providers, and the built order is returned to the caller.
 */
#include "work_orders/editor/InvoiceFromEditor.h"

#include "core/runtime/Clock.h"
#include "core/util/TextHelpers.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/records/TripDerivedValues.h"

namespace quorvane {

namespace {

bool isComplete(const ActivityFormRow& row)
{
    return row.activity && row.dateTime && !row.address.trimmed().isEmpty();
}

struct Contact {
    std::optional<QString> id, name, phone, email;
};

// The contact id field, else the picked contact's; a typed value that is empty takes the picked
// contact's only when no id results.
Contact contactOf(const std::optional<QString>& idField, const std::optional<CustomerContractor>& picked,
    const std::optional<QString>& name, const std::optional<QString>& phone, const std::optional<QString>& email)
{
    Contact c;
    c.id = trimToNull(idField);
    if (!c.id && picked)
        c.id = trimToNull(picked->id);
    // The id decides for all three fields together. With id "7" and a blank phone, the phone stays
    // none even if the picked contact has one; with no id in either place, the picked contact's
    // phone is used. This keeps details of a picked contact from being mixed into another
    // contact's id.
    const bool fallBack = !c.id && picked;
    const auto field = [&](const std::optional<QString>& typed, const std::optional<QString>& pickedValue) {
        if (const auto t = trimToNull(typed))
            return std::optional<QString>(*t);
        return fallBack ? pickedValue : std::optional<QString>();
    };
    c.name = field(name, picked ? std::optional<QString>(picked->contractorName) : std::nullopt);
    c.phone = field(phone, picked ? picked->phoneNumber : std::nullopt);
    c.email = field(email, picked ? picked->email : std::nullopt);
    return c;
}

// "30" gives 30 and " 45 " gives 45, while a text that is no whole number gives none. For "custom"
// the separate number of days is used, which may itself be none. That word is compared before
// trimming, so it must match exactly.
std::optional<qint64> termDays(const std::optional<QString>& choice, const std::optional<qint64>& custom)
{
    if (!choice)
        return std::nullopt;
    if (*choice == u"custom")
        return custom;
    bool ok = false;
    const qint64 days = choice->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(days) : std::nullopt;
}

} // namespace

std::optional<QList<ActivityFormRow>> invoiceSourceRows(const TripEditorState& editor, const QList<ActivityFormRow>& rows,
    Language language, const std::function<void(const QString&, bool)>& showMessage)
{
    ProviderContainer& c = editor.container();
    // A picked truck or a typed plate is enough; a plate of blanks does not count.
    const bool hasTruck = c.read(editorTruckProvider) || trimToNull(c.read(editorTruckPlateProvider));
    if (!hasTruck || editor.tripNumberText.trimmed().isEmpty()) {
        showMessage(kInvoiceNeedsTruckAndNumber.pick(language), true);
        return std::nullopt;
    }
    QList<ActivityFormRow> complete;
    for (const ActivityFormRow& row : rows) {
        // Incomplete rows are left out without a message as long as one complete row remains: of
        // three rows, one without an address, two go on in their order.
        if (isComplete(row))
            complete.append(row);
    }
    if (complete.isEmpty()) {
        showMessage(kInvoiceNeedsCompleteActivity.pick(language), true);
        return std::nullopt;
    }
    return complete;
}

Trip buildUnsavedTripForInvoice(const TripEditorState& editor, const QList<ActivityFormRow>& completeRows, const Clock& clock)
{
    ProviderContainer& c = editor.container();
    const Instant now = clock.now();
    const bool forwarder = c.read(editorIsForwarderProvider);
    Trip trip = Trip::jsonDefaults();
    // An order that already has an id keeps it. Otherwise the id is made from the clock in
    // milliseconds: 1700000000123456 microseconds give "temp-1700000000123".
    trip.id = editor.tripId ? *editor.tripId : u"temp-"_qs + QString::number(now.microsSinceEpoch() / 1000);
    trip.tripNumber = editor.tripNumberText;
    if (const auto customer = c.read(editorCustomerProvider)) {
        trip.customerId = customer->id;
        trip.customerName = customer->name;
    } else {
        // A typed name without a picked customer gives a name but no customer id.
        trip.customerName = trimToNull(c.read(editorCustomerNameProvider));
    }
    trip.isForwarder = forwarder;
    // Supplier values are taken over only in forwarder mode, so whatever is left in those fields
    // does not reach an own order.
    if (forwarder) {
        if (const auto supplier = c.read(editorSupplierProvider)) {
            trip.supplierId = supplier->id;
            trip.supplierName = supplier->name;
        } else {
            trip.supplierName = trimToNull(c.read(editorSupplierNameProvider));
        }
        const Contact s = contactOf(c.read(editorSupplierContractorSelectionIdProvider), c.read(editorSupplierContractorProvider),
            c.read(editorSupplierContractorNameProvider), c.read(editorSupplierContractorPhoneProvider),
            c.read(editorSupplierContractorEmailProvider));
        trip.supplierContractorId = s.id;
        trip.supplierContractorName = s.name;
        trip.supplierContractorPhone = s.phone;
        trip.supplierContractorEmail = s.email;
    }
    // The own-mode contact is filled in both modes, by the same rule as the supplier's.
    const Contact k = contactOf(c.read(editorContractorIdProvider), c.read(editorContractorProvider), c.read(editorContractorNameProvider),
        c.read(editorContractorPhoneProvider), c.read(editorContractorEmailProvider));
    trip.contractorId = k.id;
    trip.contractorName = k.name;
    trip.contractorPhone = k.phone;
    trip.contractorEmail = k.email;

    PricingConfiguration pricing = c.read(editorPricingProvider);
    // The pricing's copies of the mode and the order number are replaced by the editor's current
    // values before the recalculation, so that it works on what the form shows. The prices and the
    // profit below must be read after it.
    pricing.isForwarder = forwarder;
    pricing.supplierOrderNumber = trimToNull(c.read(editorSupplierOrderNumberProvider));
    pricing = pricingRecalculated(pricing);
    trip.pricingConfiguration = pricing;
    trip.supplierOrderNumber = pricing.supplierOrderNumber;
    // Supplier and client amounts and their terms belong to a forwarded order; an own order keeps
    // the defaults it was created with.
    if (forwarder) {
        trip.supplierPrice = pricing.supplierPrice;
        trip.clientPrice = pricing.clientPrice;
        trip.forwarderProfit = pricing.profit;
        trip.supplierPaymentTermDays = termDays(c.read(editorSupplierPaymentTermsProvider), c.read(editorCustomSupplierPaymentTermsProvider));
        trip.clientPaymentTermDays = termDays(c.read(editorClientPaymentTermsProvider), c.read(editorCustomClientPaymentTermsProvider));
    }
    trip.paymentTermDays = termDays(c.read(editorPaymentTermsProvider), c.read(editorCustomPaymentTermsProvider));

    const std::optional<Truck> truck = c.read(editorTruckProvider);
    const std::optional<Truck> trailer = c.read(editorTrailerProvider);
    const QString typedTruck = c.read(editorTruckPlateProvider).value_or(QString()).trimmed();
    const QString typedTrailer = c.read(editorTrailerPlateProvider).value_or(QString()).trimmed();
    trip.truckId = resolveTruckId(editor.keptTrip, truck, typedTruck);
    // The plate of a picked truck wins over the typed one. When none is picked, the typed plate is
    // not blank, provided that the form has passed invoiceSourceRows.
    trip.truckPlateNumber = truck ? truck->plateNumber : typedTruck;
    trip.trailerId = resolveTrailerId(editor.keptTrip, trailer, typedTrailer);
    // A trailer is not required, so a blank plate becomes none instead of an empty text.
    trip.trailerPlateNumber = trailer ? std::optional<QString>(trailer->plateNumber) : trimToNull(typedTrailer);
    if (const auto driver = c.read(editorDriverProvider))
        trip.driverId = driver->id;
    trip.driverPhone = c.read(editorDriverPhoneProvider);
    for (const ActivityFormRow& row : completeRows)
        trip.activities.append(activityFormRowToTripActivity(row));
    trip.goods = c.read(editorGoodsProvider);
    trip.additionalComments = c.read(editorCommentsProvider);
    // Distance and duration are not worked out here and stand at zero.
    trip.totalDistance = 0.0;
    trip.totalDuration = 0;
    // One clock reading serves a temporary id and both timestamps, so they agree with each other.
    trip.createdAt = now;
    trip.updatedAt = now;
    trip.arrivalGeofenceSettings = c.read(editorArrivalNotificationsProvider);
    trip.predictiveEtaSettings = c.read(editorPredictiveEtaProvider);
    return trip;
}

} // namespace quorvane
