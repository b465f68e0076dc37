/*
 * Answers the small questions around a work-order save: what holds it back, which values the
 * form's text gives, whether the carrier data changed, and what the user reads after a failure.
 * The functions share no state and store nothing; each works from its arguments alone, so the save
 * can call them in whatever order it needs.
 */
#include "work_orders/editor/WorkOrderSave.h"

#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/util/PlateNumbers.h"
#include "domain/catalogue/DomainErrors.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

namespace quorvane {


std::optional<TextPair> routeSettingsSaveBlocker(bool restoreFailed, bool restoring, bool legBusy)
{
    // A failed restore is checked first, so its retry message wins even while a leg is busy.
    if (restoreFailed)
        return kSavedRouteSettingsNotLoaded;
    if (restoring || legBusy)
        return kRouteSettingsBusy;
    return std::nullopt;
}

std::optional<qint64> paymentTermDays(const QString& preset, const QString& custom)
{
    bool ok = false;
    // The custom text counts only when the preset is "custom": preset "45" gives 45 whatever the
    // custom text holds, "custom" with " 60 " gives 60, and blank or non-numeric text gives none
    // rather than zero.
    const qint64 days = (preset.trimmed() == u"custom"_qs ? custom : preset).trimmed().toLongLong(&ok);
    return ok ? std::optional(days) : std::nullopt;
}

QList<QString> normalizedNotifyEmails(const QList<QString>& emails)
{
    QList<QString> out;
    for (const QString& email : emails) {
        const QString normal = normalizeNotificationEmail(email);
        // Repeats are looked for after normalising, and the first occurrence keeps its place.
        if (!normal.isEmpty() && !out.contains(normal))
            out.append(normal);
    }
    return out;
}

bool carrierAssetsUnchanged(const std::optional<Trip>& loaded, const Trip& saved)
{
    if (!loaded || loaded->id != saved.id || !isForwardedTrip(*loaded) || !isForwardedTrip(saved))
        return false;
    // A missing text and a blank one compare as equal, so an absent phone against an empty one is
    // no change.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()).trimmed(); };
    return loaded->customerId == saved.customerId && loaded->truckId == saved.truckId
        && platesEqual(loaded->truckPlateNumber, saved.truckPlateNumber) && loaded->trailerId == saved.trailerId
        && normalizePlateNumber(text(loaded->trailerPlateNumber)) == normalizePlateNumber(text(saved.trailerPlateNumber))
        && loaded->driverId == saved.driverId && text(loaded->driverName) == text(saved.driverName)
        && text(loaded->driverPhone) == text(saved.driverPhone) && loaded->vehicleIdentityId == saved.vehicleIdentityId
        && loaded->trailerVehicleIdentityId == saved.trailerVehicleIdentityId;
}

QString workOrderSaveErrorMessage(const std::exception_ptr& failure, Language language)
{
    try {
        // Rethrowing lets the handlers choose the text by exception type. The pointer must hold an
        // exception, as rethrowing a null one is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const RevisionConflictError&) {
        return kWorkOrderChangedBySomeoneElse.pick(language);
    } catch (const DuplicateTripNumberError& e) {
        return language == Language::english
                   ? u"Duplicate trip number \""_qs + e.number() + u"\". Please choose a different number."_qs
                   : u"Дублиран номер на заявка „"_qs + e.number() + u"“. Моля, изберете друг номер."_qs;
    } catch (const StateError& e) {
        return workOrderSharedTexts::errorSaving.pick(language) + u"Bad state: "_qs + e.message();
    } catch (...) {
        return workOrderSharedTexts::errorSaving.pick(language) + failureText(failure);
    }
}

} // namespace quorvane
