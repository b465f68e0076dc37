/*
 * Runs the quick edit of one section of a saved work order, from the typed inputs to the finished
 * write. The constructor fills the input texts from the opened trip, which then stays as it is and
 * serves as the base for comparison. On save, validationMessage checks the visible inputs, edited
 * builds the changed trip, and the write function handed in by the caller stores it. The saving
 * and stale flags gate both canSave and save, and changed is emitted whenever save alters them.
 */
#include "work_orders/quick_edit/QuickEditState.h"

#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/FailureText.h"
#include "core/shell/CommonTexts.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

namespace quorvane {

QString quickEditTitle(WorkOrderQuickEditSection section, const Trip& trip, std::optional<int> activityIndex, Language language)
{
    switch (section) {
    case WorkOrderQuickEditSection::vehicle:
        return workOrderSharedTexts::editVehicleDetails.pick(language);
    case WorkOrderQuickEditSection::carrier:
        return workOrderSharedTexts::changeCarrier.pick(language);
    case WorkOrderQuickEditSection::appointment: {
        // The index is checked against the list before it is used, so a missing or out-of-range
        // one counts as unloading and gets that title.
        const bool loading = activityIndex && *activityIndex >= 0 && *activityIndex < trip.activities.size()
            && trip.activities.at(*activityIndex).type == TripActivityType::loading;
        return (loading ? workOrderSharedTexts::editLoadingDate : workOrderSharedTexts::editUnloadingDate).pick(language);
    }
    case WorkOrderQuickEditSection::price:
        return workOrderSharedTexts::editPrice.pick(language);
    case WorkOrderQuickEditSection::distance:
        return workOrderSharedTexts::editDistance.pick(language);
    case WorkOrderQuickEditSection::priceAndDistance:
        return workOrderSharedTexts::editPriceDistance.pick(language);
    }
    return {};
}

QString quickEditDistanceText(const Trip& trip)
{
    // Dividing by 1000 gives kilometres, so a distance of 12500 starts the field as 12.5. A
    // distance of zero still counts as present; only an absent one gives the empty text.
    return trip.totalDistance ? quickEditPlainText(*trip.totalDistance / 1000.0) : QString();
}

QuickEditState::QuickEditState(Trip trip, WorkOrderQuickEditSection section, std::optional<int> activityIndex, Language language,
    QObject* parent)
    : QObject(parent)
    , m_trip(std::move(trip))
    , m_section(section)
    , m_activityIndex(activityIndex)
    , m_language(language)
{
    // These lines read m_trip because the trip parameter has already been moved from.
    distanceText = quickEditDistanceText(m_trip);
    priceText = quickEditTwoDecimalText(initialPrice(m_trip));
    secondValueText = isForwardedOrder() ? quickEditTwoDecimalText(initialSecondValue(m_trip))
                                         : quickEditPlainText(initialSecondValue(m_trip));
}

bool QuickEditState::isForwardedOrder() const
{
    return isForwardedTrip(m_trip);
}

bool QuickEditState::showsPrice() const
{
    return m_section == WorkOrderQuickEditSection::price || m_section == WorkOrderQuickEditSection::priceAndDistance;
}

bool QuickEditState::showsDistance() const
{
    return m_section == WorkOrderQuickEditSection::distance || m_section == WorkOrderQuickEditSection::priceAndDistance;
}

QString QuickEditState::priceLabel() const
{
    const QString currency = quickEditPricing(m_trip).currency;
    // The forwarded test comes before the kilometre rate here and in secondValueLabel, so a trip
    // that meets both gets matching supplier and carrier labels.
    if (isForwardedOrder())
        return quickEditTexts::supplierPrice.pick(m_language).arg(currency);
    if (usesKilometerRate(m_trip))
        return quickEditTexts::rate.pick(m_language).arg(currency);
    return quickEditTexts::totalPrice.pick(m_language).arg(currency);
}

QString QuickEditState::secondValueLabel() const
{
    if (isForwardedOrder())
        return quickEditTexts::carrierCost.pick(m_language).arg(quickEditPricing(m_trip).currency);
    if (usesKilometerRate(m_trip))
        return quickEditTexts::billingKilometers.pick(m_language);
    return {};
}

bool QuickEditState::canSave() const
{
    if (m_saving || m_stale)
        return false;
    // Only the carrier section waits for a choice. Bad numbers do not block saving here; save
    // reports them as invalid.
    return m_section != WorkOrderQuickEditSection::carrier || selectedCarrier.has_value();
}

std::optional<QString> QuickEditState::validationMessage() const
{
    const QString message = commonTexts::invalidNumber.pick(m_language);
    if (showsPrice()) {
        // With a kilometre rate, both fields are checked together with their product: 1.5 and 200
        // give 300. A text that does not parse counts as 0 in the product and is still checked
        // itself below.
        std::optional<double> product;
        if (usesKilometerRate(m_trip))
            product = parseQuickEditNumber(priceText).value_or(0.0) * parseQuickEditNumber(secondValueText).value_or(0.0);
        if (!quickEditNumberValid(priceText, false, product))
            return message;
        if (showsSecondValue() && !quickEditNumberValid(secondValueText, false, product))
            return message;
    }
    if (showsDistance() && !quickEditNumberValid(distanceText, true))
        return message;
    return std::nullopt;
}

Trip QuickEditState::edited() const
{
    switch (m_section) {
    case WorkOrderQuickEditSection::vehicle:
        return applyVehicleEdit(m_trip, vehicle);
    case WorkOrderQuickEditSection::carrier:
        return applyCarrierChange(m_trip, selectedCarrier);
    case WorkOrderQuickEditSection::appointment:
        // Without an index the trip comes back as it is, which save reports as unchanged.
        return m_activityIndex ? applyAppointmentEdit(m_trip, *m_activityIndex, pickedDate) : m_trip;
    case WorkOrderQuickEditSection::price:
        return applyPriceEdit(m_trip, m_trip, priceText, secondValueText);
    case WorkOrderQuickEditSection::distance:
        return applyDistanceEdit(m_trip, distanceText);
    case WorkOrderQuickEditSection::priceAndDistance:
        // The distance is applied first and the price edit builds on that result, while still
        // receiving the opened trip as its first argument.
        return applyPriceEdit(m_trip, applyDistanceEdit(m_trip, distanceText), priceText, secondValueText);
    }
    return m_trip;
}

QCoro::Task<QuickEditState::SaveOutcome> QuickEditState::save(Save write)
{
    if (m_saving || m_stale)
        co_return SaveOutcome::ignored;
    if (validationMessage())
        co_return SaveOutcome::invalid;
    const Trip change = edited();
    if (change == m_trip)
        co_return SaveOutcome::unchanged;
    m_saving = true;
    m_error.reset();
    emit changed();
    // Taken before the wait, so that the code after it can tell whether the members may still be
    // touched.
    const auto ticket = m_guard.ticket();
    const std::optional<CustomerDriver> carrierDriver =
        m_section == WorkOrderQuickEditSection::vehicle ? vehicle.carrierDriver : std::nullopt;
    const std::optional<int> stopIndex =
        m_section == WorkOrderQuickEditSection::appointment ? m_activityIndex : std::nullopt;
    bool conflict = false;
    // Failures are kept in locals and handled after the ticket check, because reporting them
    // writes to members.
    std::exception_ptr failure;
    Trip saved;
    try {
        QCoro::Task<Trip> writing = write(m_trip, change, carrierDriver, stopIndex);
        saved = co_await std::move(writing);
    } catch (const RevisionConflictError&) {
        conflict = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket)
        co_return SaveOutcome::ignored;
    m_saving = false;
    if (conflict) {
        // Nothing clears this flag, so later saves are ignored. A plain failure below leaves it
        // unset, and the user can save again.
        m_stale = true;
        m_error = quickEditTexts::stale.pick(m_language);
        emit changed();
        co_return SaveOutcome::stale;
    }
    if (failure) {
        m_error = workOrderSharedTexts::errorSaving.pick(m_language) + failureText(failure);
        emit changed();
        co_return SaveOutcome::failed;
    }
    m_result = saved;
    emit changed();
    co_return SaveOutcome::saved;
}

} // namespace quorvane
