/*
 * Runs customer writes against the repository and publishes their progress as one state value.
 * Create and update share a single path: saving is published first, then the repository is
 * awaited, then saved or failed follows. Delete takes the same steps but ends in idle, and
 * recordMol publishes nothing.
 */
#include "partners/customers/CustomerActionsNotifier.h"

#include "core/runtime/FailureText.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/customers/CustomersRepository.h"

#include <QLoggingCategory>
#include <QPointer>

namespace quorvane {

namespace {
Q_LOGGING_CATEGORY(customerActionsLog, "quorvane.customers.actions")

} // namespace

CustomerActionsNotifier::CustomerActionsNotifier(CustomersRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

// The state is stored before the signal goes out, so a slot that calls state() already sees the
// new value.
void CustomerActionsNotifier::publish(CustomerActionState state)
{
    m_state = std::move(state);
    emit stateChanged(m_state);
}

void CustomerActionsNotifier::fail(const char* operation, const std::exception_ptr& failure)
{
    qCDebug(customerActionsLog, "%s failed: %s", operation, qUtf8Printable(failureText(failure)));
    publish(CustomerActionState::failed());
}

QCoro::Task<void> CustomerActionsNotifier::create(QString name, QString email, std::optional<QString> phone,
                                                  std::optional<QString> vatNumber, std::optional<QString> address,
                                                  std::optional<QString> iban, std::optional<QString> responsiblePerson)
{
    Customer customer;
    // A placeholder id; the customer published after saving is the one the repository returned.
    customer.id = QStringLiteral("temp");
    customer.name = std::move(name);
    customer.email = std::move(email);
    customer.phoneNumber = std::move(phone);
    customer.vatNumber = std::move(vatNumber);
    customer.address = std::move(address);
    customer.iban = std::move(iban);
    customer.responsiblePerson = std::move(responsiblePerson);
    auto save = runSave("create", std::move(customer), true);
    co_await std::move(save);
}

QCoro::Task<void> CustomerActionsNotifier::update(Customer customer)
{
    auto save = runSave("update", std::move(customer), false);
    co_await std::move(save);
}

// operation is a raw pointer that is read after the wait, so callers must pass text that outlives
// it, as the string literals here do.
QCoro::Task<void> CustomerActionsNotifier::runSave(const char* operation, Customer customer, bool creating)
{
    QPointer<CustomerActionsNotifier> self(this);
    publish(CustomerActionState::saving());
    std::optional<Customer> stored;
    // The exception is kept instead of handled in the catch block, so that the check of self comes
    // before either outcome touches a member.
    std::exception_ptr failure;
    try {
        auto task = creating ? m_repository.createCustomer(std::move(customer)) : m_repository.updateCustomer(std::move(customer));
        stored = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // The notifier may have been destroyed during the wait. QPointer is then null, and publishing
    // or logging a result would use a dead object.
    if (!self)
        co_return;
    if (failure)
        fail(operation, failure);
    else
        publish(CustomerActionState::saved(std::move(*stored)));
}

QCoro::Task<void> CustomerActionsNotifier::deleteCustomer(QString customerId)
{
    QPointer<CustomerActionsNotifier> self(this);
    publish(CustomerActionState::saving());
    std::exception_ptr failure;
    try {
        auto task = m_repository.deleteCustomer(std::move(customerId));
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        fail("delete", failure);
    else
        publish(CustomerActionState());
}

// No QPointer is needed, since no member is touched after the wait.
QCoro::Task<void> CustomerActionsNotifier::recordMol(QString customerId, QString mol)
{
    try {
        auto task = m_repository.saveCustomerMol(std::move(customerId), std::move(mol));
        co_await std::move(task);
    } catch (...) {
        // A MOL that fails to record never fails what the user did.
    }
}

} // namespace quorvane
