#pragma once

#include "domain/catalogue/AddressRecords.h"

#include <QObject>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AddressRepository;

// The outcome of the address book's last operation. Only five shapes occur: idle (the initial
// state), busy, saved, deleted and failed; every transition replaces the whole value.
struct AddressBookOperationState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<Address> savedAddress;
    bool deleted = false;

    static AddressBookOperationState busy() { return {true, std::nullopt, std::nullopt, false}; }
    static AddressBookOperationState failed(QString message) { return {false, std::move(message), std::nullopt, false}; }
    static AddressBookOperationState saved(Address entry) { return {false, std::nullopt, std::move(entry), false}; }
    static AddressBookOperationState deletedState() { return {false, std::nullopt, std::nullopt, true}; }
    friend bool operator==(const AddressBookOperationState&, const AddressBookOperationState&) = default;
};

// The values of the address editor that a create or update writes.
struct AddressFields {
    QString companyName;
    QString address;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> placeId;
    std::optional<QString> comment;
    std::optional<QString> preferredTime;
    std::optional<QString> preferredTimeType;
    std::optional<QString> slotEndTime;
};

// Calls the first action with the saved entry, else the second when deleted, else the third with
// the error; idle and busy states call nothing.
void dispatchAddressActionState(const AddressBookOperationState& state,
                                const std::function<void(const Address&)>& onSaved,
                                const std::function<void()>& onDeleted,
                                const std::function<void(const QString&)>& onError);

// Creates, updates and deletes address-book entries for the screens. Each operation publishes
// busy and then exactly one of saved, deleted or failed; it never throws.
class AddressBookController : public QObject {
    Q_OBJECT
public:
    explicit AddressBookController(AddressRepository& repository, QObject* parent = nullptr);

    const AddressBookOperationState& state() const { return m_state; }

    QCoro::Task<void> createAddress(AddressFields fields);
    QCoro::Task<void> updateAddress(QString id, AddressFields fields);
    QCoro::Task<void> deleteAddress(QString id);

signals:
    void stateChanged(const quorvane::AddressBookOperationState& state);

private:
    void publish(AddressBookOperationState state);
    // Busy, then the operation's state, or failed with the prefix and the failure's text.
    QCoro::Task<void> run(QString failurePrefix, std::function<QCoro::Task<AddressBookOperationState>()> operation);

    AddressRepository& m_repository;
    AddressBookOperationState m_state;
};

} // namespace quorvane
