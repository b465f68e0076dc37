/*
 * Runs the create, update and delete operations of the address book and reports their progress as
 * one state. Each operation goes through run, which publishes a busy state, awaits the work and
 * publishes its outcome, turning an exception into a failed state. Listeners get the state from
 * stateChanged and can pass it to dispatchAddressActionState to have the fitting callback called.
 * Work in flight refers to the repository directly, so the repository must outlive it.
 */
#include "partners/api/AddressBookController.h"

#include "core/runtime/FailureText.h"
#include "partners/api/AddressRepository.h"

#include <QPointer>

namespace quorvane {

namespace {

// Copies only what the form edits; id and usageCount stay as they are, which updateAddress relies
// on.
void assignFields(Address& entry, const AddressFields& fields)
{
    entry.companyName = fields.companyName;
    entry.address = fields.address;
    entry.lat = fields.lat;
    entry.lng = fields.lng;
    entry.placeId = fields.placeId;
    entry.lastUsedComment = fields.comment;
    entry.preferredLoadingTime = fields.preferredTime;
    entry.preferredLoadingTimeType = fields.preferredTimeType;
    entry.preferredLoadingSlotEndTime = fields.slotEndTime;
}

} // namespace

void dispatchAddressActionState(const AddressBookOperationState& state,
                                const std::function<void(const Address&)>& onSaved,
                                const std::function<void()>& onDeleted,
                                const std::function<void(const QString&)>& onError)
{
    // At most one callback runs: a saved address comes before a deletion, and that before an
    // error. A state with none of the three calls nothing.
    if (state.savedAddress) {
        if (onSaved)
            onSaved(*state.savedAddress);
    } else if (state.deleted) {
        if (onDeleted)
            onDeleted();
    } else if (state.errorMessage) {
        if (onError)
            onError(*state.errorMessage);
    }
}

AddressBookController::AddressBookController(AddressRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

void AddressBookController::publish(AddressBookOperationState state)
{
    m_state = std::move(state);
    emit stateChanged(m_state);
}

QCoro::Task<void> AddressBookController::run(QString failurePrefix,
                                             std::function<QCoro::Task<AddressBookOperationState>()> operation)
{
    // The controller may be destroyed while the operation is awaited, so after the co_await it is
    // touched only if self still points to it.
    QPointer<AddressBookController> self(this);
    publish(AddressBookOperationState::busy());
    std::optional<AddressBookOperationState> outcome;
    try {
        outcome = co_await operation();
    } catch (...) {
        outcome = AddressBookOperationState::failed(failurePrefix + failureText(std::current_exception(), u"unknown error"));
    }
    if (self)
        publish(std::move(*outcome));
}

QCoro::Task<void> AddressBookController::createAddress(AddressFields fields)
{
    // Capturing this reference by reference binds to the repository itself, so the closure stays
    // valid after this function returns. run keeps the closure in its coroutine frame, as
    // operation is a by-value parameter.
    AddressRepository& repository = m_repository;
    return run(QStringLiteral("Failed to create address: "),
               [&repository, fields]() -> QCoro::Task<AddressBookOperationState> {
                   Address entry;
                   assignFields(entry, fields);
                   entry.usageCount = 1;
                   co_return AddressBookOperationState::saved(co_await repository.createAddress(entry));
               });
}

QCoro::Task<void> AddressBookController::updateAddress(QString id, AddressFields fields)
{
    AddressRepository& repository = m_repository;
    return run(QStringLiteral("Failed to update address: "),
               [&repository, id, fields]() -> QCoro::Task<AddressBookOperationState> {
                   // The stored entry is read first and the form's fields are laid over it, so
                   // values the form does not carry survive the update.
                   const std::optional<Address> existing = co_await repository.getAddressById(id);
                   // A missing entry is reported directly, without the prefix that thrown errors
                   // get.
                   if (!existing)
                       co_return AddressBookOperationState::failed(QStringLiteral("Address not found"));
                   Address entry = *existing;
                   assignFields(entry, fields);
                   co_return AddressBookOperationState::saved(co_await repository.updateAddress(entry));
               });
}

QCoro::Task<void> AddressBookController::deleteAddress(QString id)
{
    AddressRepository& repository = m_repository;
    return run(QStringLiteral("Failed to delete address: "), [&repository, id]() -> QCoro::Task<AddressBookOperationState> {
        co_await repository.deleteAddress(id);
        co_return AddressBookOperationState::deletedState();
    });
}

} // namespace quorvane
