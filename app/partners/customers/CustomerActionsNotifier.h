#pragma once

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include <QList>
#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;

// What the customer screens' last write came to. Every transition replaces the whole value.
struct CustomerActionState {
    enum class Kind { idle, saving, saved, failed };
    Kind kind = Kind::idle;
    std::optional<Customer> customer; // the stored customer, only when saved

    static CustomerActionState saving() { return {Kind::saving, std::nullopt}; }
    static CustomerActionState saved(Customer customer) { return {Kind::saved, std::move(customer)}; }
    static CustomerActionState failed() { return {Kind::failed, std::nullopt}; }
    friend bool operator==(const CustomerActionState&, const CustomerActionState&) = default;
};

// The state holder through which screens create, update and soft-delete customers and record a
// customer's MOL. No operation throws: a failure is logged (its text only, never the customer's
// decrypted columns) and becomes `failed`.
class CustomerActionsNotifier : public QObject {
    Q_OBJECT
public:
    explicit CustomerActionsNotifier(CustomersRepository& repository, QObject* parent = nullptr);

    const CustomerActionState& state() const { return m_state; }

    QCoro::Task<void> create(QString name, QString email, std::optional<QString> phone, std::optional<QString> vatNumber,
                             std::optional<QString> address, std::optional<QString> iban,
                             std::optional<QString> responsiblePerson = std::nullopt);
    QCoro::Task<void> update(Customer customer);
    // Soft delete; back to idle when it succeeded.
    QCoro::Task<void> deleteCustomer(QString customerId);
    // Records the MOL for the customer; failures are ignored and the state is left alone.
    QCoro::Task<void> recordMol(QString customerId, QString mol);

signals:
    void stateChanged(const quorvane::CustomerActionState& state);

private:
    void publish(CustomerActionState state);
    QCoro::Task<void> runSave(const char* operation, Customer customer, bool creating);
    void fail(const char* operation, const std::exception_ptr& failure);

    CustomersRepository& m_repository;
    CustomerActionState m_state;
};

} // namespace quorvane
