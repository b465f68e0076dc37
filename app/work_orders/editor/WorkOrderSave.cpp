#include "work_orders/editor/WorkOrderSave.h"

#include "core/backend/RevisionCheckedWrite.h"
#include "core/models/DomainErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/repository/TripsRepository.h"

namespace quorvane {

namespace {

constexpr TextPair kTariffNotSettled{
    "The Baumit price could not be updated. Retry or review the entered price before saving.",
    "Цената за Баумит не беше обновена. Опитайте отново или проверете въведената цена преди запазване."};
constexpr TextPair kErrorSaving{"Error saving work order: ", "Грешка при запазване на заявката: "};

std::optional<QString> trimmed(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional(t);
}

std::optional<QString> trimmed(const std::optional<QString>& text)
{
    return text ? trimmed(*text) : std::nullopt;
}

} // namespace

std::optional<qint64> paymentTermDays(const QString& preset, const QString& custom)
{
    bool ok = false;
    const qint64 days = (preset.trimmed() == u"custom"_qs ? custom : preset).trimmed().toLongLong(&ok);
    return ok ? std::optional(days) : std::nullopt;
}

QList<QString> normalizedNotifyEmails(const QList<QString>& emails)
{
    QList<QString> out;
    for (const QString& email : emails) {
        const QString normal = normalizeNotificationEmail(email);
        if (!normal.isEmpty() && !out.contains(normal))
            out.append(normal);
    }
    return out;
}

bool carrierAssetsUnchanged(const std::optional<Trip>& loaded, const Trip& saved)
{
    if (!loaded || loaded->id != saved.id || !isForwardedTrip(*loaded) || !isForwardedTrip(saved))
        return false;
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()).trimmed(); };
    return loaded->customerId == saved.customerId && loaded->truckId == saved.truckId
        && platesEqual(loaded->truckPlateNumber, saved.truckPlateNumber) && loaded->trailerId == saved.trailerId
        && normalizePlateNumber(text(loaded->trailerPlateNumber)) == normalizePlateNumber(text(saved.trailerPlateNumber))
        && loaded->driverId == saved.driverId && text(loaded->driverName) == text(saved.driverName)
        && text(loaded->driverPhone) == text(saved.driverPhone) && loaded->vehicleIdentityId == saved.vehicleIdentityId
        && loaded->trailerVehicleIdentityId == saved.trailerVehicleIdentityId;
}

QCoro::Task<WorkOrderSaveOutcome> saveWorkOrderFromEditor(TripsRepository& repository, WorkOrderEditorForm form,
    WorkOrderSaveRequest request, QString signedInUserId, Language language, WorkOrderSaveHooks hooks)
{
    if (!hooks.tariffPricingSettled())
        throw StateError(kTariffNotSettled.pick(language));
    if (const auto blocker = hooks.routeSettingsBlocker())
        throw StateError(blocker->pick(language));
    if (form.supplierContactUnresolved)
        throw StateError(u"Supplier contact identity is unresolved. Retry loading or resolve the contact before saving."_qs);

    form.arrivalNotifications.notifyEmails = normalizedNotifyEmails(form.arrivalNotifications.notifyEmails);
    form.arrivalNotifications.emailSenderUserId =
        form.arrivalNotifications.enabled && form.arrivalNotifications.emailNotification && !signedInUserId.isEmpty()
            ? std::optional(signedInUserId)
            : std::nullopt;
    form.predictiveEta.notifyEmails = normalizedNotifyEmails(form.predictiveEta.notifyEmails);
    form.predictiveEta.emailSenderUserId =
        form.predictiveEta.enabled && form.predictiveEta.emailNotification && !signedInUserId.isEmpty()
            ? std::optional(signedInUserId)
            : std::nullopt;

    const std::optional<QString> truckPlate = trimmed(request.truckPlate) ? trimmed(request.truckPlate) : trimmed(form.truckPlate);
    const std::optional<QString> trailerPlate = trimmed(request.trailerPlate) ? trimmed(request.trailerPlate) : trimmed(form.trailerPlate);
    const std::optional<QString> driverName = trimmed(form.driverName) ? trimmed(form.driverName) : trimmed(form.pickedDriverName);
    if (!request.allowMissingTruck && !trimmed(request.truckId) && !truckPlate)
        throw StateError(u"A truck ID or truck plate number is required to save a work order"_qs);

    const bool forwarder = form.isForwarder;

    // Typed parties become customers, and their contact persons are stored, before the write.
    if (!trimmed(form.customerId) && trimmed(form.customerName)) {
        QCoro::Task<std::optional<ResolvedParty>> resolving = hooks.resolveTypedParty(*trimmed(form.customerName), false);
        if (const std::optional<ResolvedParty> party = co_await resolving) {
            form.customerId = party->id;
            form.customerName = party->name;
        }
    }
    if (forwarder && !trimmed(form.supplierId) && trimmed(form.supplierName)) {
        QCoro::Task<std::optional<ResolvedParty>> resolving = hooks.resolveTypedParty(*trimmed(form.supplierName), true);
        if (const std::optional<ResolvedParty> party = co_await resolving) {
            form.supplierId = party->id;
            form.supplierName = party->name;
        }
    }
    if (const auto customerId = trimmed(form.customerId); customerId && (trimmed(form.contractorName) || trimmed(form.contractorId))) {
        const ContactToStore contact{*customerId, trimmed(form.contractorId), trimmed(form.contractorName),
            trimmed(form.contractorPhone), trimmed(form.contractorEmail)};
        QCoro::Task<std::optional<QString>> storing = hooks.saveContractorContact(contact, false);
        if (const std::optional<QString> stored = co_await storing)
            form.contractorId = stored;
    }
    if (const auto supplierId = trimmed(form.supplierId);
        forwarder && supplierId && (trimmed(form.supplierContractorName) || trimmed(form.supplierContractorId))) {
        const ContactToStore contact{*supplierId, trimmed(form.supplierContractorId), trimmed(form.supplierContractorName),
            trimmed(form.supplierContractorPhone), trimmed(form.supplierContractorEmail)};
        QCoro::Task<std::optional<QString>> storing = hooks.saveContractorContact(contact, true);
        if (const std::optional<QString> stored = co_await storing)
            form.supplierContractorId = stored;
    }

    PricingConfiguration pricing = form.pricing;
    pricing.isForwarder = forwarder;
    pricing.supplierOrderNumber = trimmed(form.supplierOrderNumber);
    pricing = pricingRecalculated(pricing);

    TripSaveValues values;
    values.stops = request.rows;
    values.activityFormRows = request.activityFormRowsJson;
    values.additionalComments = form.comments;
    values.truckId = trimmed(request.truckId);
    // From the Save action a work order without a truck is kept with an empty plate.
    values.typedTruckPlate = truckPlate.value_or(QString());
    values.trailerId = trimmed(request.trailerId);
    values.trailerPlateNumber = trailerPlate;
    values.driverId = form.driverId;
    values.driverName = driverName;
    values.driverPhone = trimmed(form.driverPhone);
    values.customerId = trimmed(form.customerId);
    values.customerName = trimmed(form.customerName);
    values.isForwarder = forwarder;
    values.contractorId = trimmed(form.contractorId);
    values.contractorName = trimmed(form.contractorName);
    values.contractorPhone = trimmed(form.contractorPhone);
    values.contractorEmail = trimmed(form.contractorEmail);
    if (forwarder) {
        values.supplierId = trimmed(form.supplierId);
        values.supplierName = trimmed(form.supplierName);
        values.supplierOrderNumber = pricing.supplierOrderNumber;
        values.supplierContractorId = trimmed(form.supplierContractorId);
        values.supplierContractorName = trimmed(form.supplierContractorName);
        values.supplierContractorPhone = trimmed(form.supplierContractorPhone);
        values.supplierContractorEmail = trimmed(form.supplierContractorEmail);
        values.supplierPrice = pricing.supplierPrice;
        values.clientPrice = pricing.clientPrice;
        values.forwarderProfit = pricing.profit;
        values.supplierPaymentTermDays = paymentTermDays(form.supplierPaymentTerms, form.customSupplierPaymentTerms);
        values.clientPaymentTermDays = paymentTermDays(form.clientPaymentTerms, form.customClientPaymentTerms);
    } else {
        values.paymentTermDays = paymentTermDays(form.paymentTerms, form.customPaymentTerms);
    }
    values.pricingConfiguration = pricing;
    values.goods = form.goods;
    values.arrivalGeofenceSettings = form.arrivalNotifications;
    values.predictiveEtaSettings = form.predictiveEta;

    Trip saved;
    if (!request.editedTripId) {
        const QString number = request.tripNumber.trimmed();
        if (number.isEmpty())
            saved = co_await repository.createTripWithUniqueNumber(values);
        else
            saved = co_await repository.createTripWithNumber(values, number);
    } else {
        const std::optional<Trip>& loaded = request.loadedTrip;
        const bool sameOrder = loaded && loaded->id == *request.editedTripId;
        if (sameOrder && isTripCompleted(*loaded)) {
            if (loaded->totalDistance != sumRouteTotals(values.stops).totalDistance)
                co_await hooks.refreshGpsSnapshot(*loaded);
            if (loaded->truckId == values.truckId)
                values.stops = carryOverArrivalFacts(loaded->activities, values.stops);
        }
        // The revision the editor loaded: a colleague's save since then must not be overwritten.
        const std::optional<Instant> expected = sameOrder ? std::optional(loaded->updatedAt) : std::nullopt;
        // Named: GCC 12 destroys a temporary that an awaited call takes by value twice.
        const QString id = *request.editedTripId;
        const QString number = request.tripNumber.trimmed();
        saved = co_await repository.updateTrip(values, id, number, expected, true, true);
    }

    WorkOrderSaveOutcome outcome{saved, false};
    try {
        co_await hooks.saveRouteSettings(saved);
    } catch (...) {
        outcome.routeSettingsSaveFailed = true;
    }
    // An unchanged carrier, vehicles and driver leave the carrier's remembered history as it is.
    if (saved.isForwarder && saved.customerId && !carrierAssetsUnchanged(request.loadedTrip, saved))
        hooks.startCarrierHistorySync(saved, request.loadedTrip);
    hooks.updateLoadedLists(saved);
    if (request.editedTripId || (saved.arrivalGeofenceSettings && saved.arrivalGeofenceSettings->enabled))
        co_await hooks.syncArrivalGeofences(saved);
    co_return outcome;
}

QString workOrderSaveErrorMessage(const std::exception_ptr& failure, Language language)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RevisionConflictError&) {
        return kWorkOrderChangedBySomeoneElse.pick(language);
    } catch (const DuplicateTripNumberError& e) {
        return language == Language::english
                   ? u"Duplicate trip number \""_qs + e.number() + u"\". Please choose a different number."_qs
                   : u"Дублиран номер на заявка „"_qs + e.number() + u"“. Моля, изберете друг номер."_qs;
    } catch (const StateError& e) {
        return kErrorSaving.pick(language) + u"Bad state: "_qs + e.message();
    } catch (...) {
        return kErrorSaving.pick(language) + failureText(failure);
    }
}

} // namespace quorvane
