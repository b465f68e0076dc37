/*
 * Creates customer labels and assigns them to customers through the repository, and publishes the
 * outcome as one observable state. A request can outlast the notifier, so the code holds a
 * QPointer across the wait and touches the object only while that pointer is set. Creation reports
 * saving, then done or failed; assignments run through quietly, which changes the state only on
 * failure. syncCustomerLabels drives those assignments in sequence, and CustomerLabelChanges turns
 * table events into a plain callback.
 */
#include "partners/customers/CustomerLabelActionsNotifier.h"

#include "core/backend/RealtimeClient.h"
#include "core/runtime/FailureText.h"
#include "domain/catalogue/DomainErrors.h"
#include "partners/customers/CustomerLabelsRepository.h"

#include <QLoggingCategory>

namespace quorvane {

namespace {
Q_LOGGING_CATEGORY(labelActionsLog, "quorvane.customers.labels")
} // namespace

CustomerLabelActionsNotifier::CustomerLabelActionsNotifier(CustomerLabelsRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

void CustomerLabelActionsNotifier::setState(State state)
{
    // Stored before the signal, so a slot that calls state() sees the new value. Setting the same
    // state again emits again.
    m_state = state;
    emit stateChanged(m_state);
}

void CustomerLabelActionsNotifier::fail(const char* operation, const std::exception_ptr& failure)
{
    qCDebug(labelActionsLog, "%s failed: %s", operation, qUtf8Printable(failureText(failure)));
    setState(State::failed);
}

QCoro::Task<CustomerLabel> CustomerLabelActionsNotifier::create(QString name, QString color)
{
    QPointer<CustomerLabelActionsNotifier> self(this);
    setState(State::saving);
    CustomerLabel label;
    // This id never reaches the backend: createLabel sends only the name and colour, and the label
    // returned below is read from the stored row.
    label.id = QStringLiteral("temp");
    label.name = std::move(name);
    label.color = std::move(color);
    label.isSystem = false;
    std::optional<CustomerLabel> stored;
    std::exception_ptr failure;
    try {
        auto task = m_repository.createLabel(std::move(label));
        stored = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception is rethrown even when the notifier is gone, because the caller still awaits a
    // result; only the state change depends on self.
    if (failure) {
        if (self)
            fail("create", failure);
        std::rethrow_exception(failure);
    }
    if (self)
        setState(State::done);
    co_return std::move(*stored);
}

QCoro::Task<void> CustomerLabelActionsNotifier::assign(QString customerId, QString labelId)
{
    auto request = m_repository.assignLabel(std::move(customerId), std::move(labelId));
    // A QCoro task keeps its exception until it is awaited, so a failed insert surfaces inside the
    // try block of quietly.
    auto run = quietly("assign", std::move(request));
    co_await std::move(run);
}

QCoro::Task<void> CustomerLabelActionsNotifier::unassign(QString customerId, QString labelId)
{
    auto request = m_repository.unassignLabel(std::move(customerId), std::move(labelId));
    auto run = quietly("unassign", std::move(request));
    co_await std::move(run);
}

// The operation text is read after the wait, so it must live that long; the callers pass string
// literals.
QCoro::Task<void> CustomerLabelActionsNotifier::quietly(const char* operation, QCoro::Task<void> request)
{
    QPointer<CustomerLabelActionsNotifier> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        fail(operation, failure);
}

QCoro::Task<void> syncCustomerLabels(CustomerLabelActionsNotifier& actions, QString customerId,
                                     QList<CustomerLabel> before, QList<CustomerLabel> selected)
{
    // The notifier belongs to the account: past each request it says whether that is still there.
    QPointer<CustomerLabelActionsNotifier> alive(&actions);
    // With A, B, C before and B, D selected, A and C are unassigned, then D is assigned; B causes
    // no request.
    const LabelChanges changes = labelChanges(before, selected);
    for (const QString& id : changes.removals) {
        if (!alive)
            co_return;
        auto remove = alive->unassign(customerId, id);
        co_await std::move(remove);
    }
    for (const QString& id : changes.additions) {
        if (!alive)
            co_return;
        auto add = alive->assign(customerId, id);
        co_await std::move(add);
    }
}

CustomerLabelChanges::CustomerLabelChanges(RealtimeClient& realtime, std::function<void()> onChange)
    : m_realtime(&realtime)
{
    // The object's address keeps the channel names of instances alive at the same time apart.
    m_channel = realtime.channel(QStringLiteral("customer-labels-") + QString::number(reinterpret_cast<quintptr>(this)));
    m_channel->onPostgresChanges(QStringLiteral("*"), QStringLiteral("customer_labels"), [onChange](const Json&) { onChange(); })
        .subscribe([onChange](RealtimeSubscribeStatus status, const QString&) {
            if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
                onChange();
        });
}

CustomerLabelChanges::~CustomerLabelChanges()
{
    // A QPointer reads null once its object is destroyed, so a client that goes first is not
    // called.
    if (m_realtime && m_channel)
        m_realtime->removeChannel(m_channel);
}

} // namespace quorvane
