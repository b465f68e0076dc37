#pragma once

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include <QObject>
#include <QPointer>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomerLabelsRepository;
class RealtimeChannel;
class RealtimeClient;

// The state holder through which screens create labels and assign them to customers. A failure is
// logged (its text only) and becomes `failed`; a creation's failure is also passed on, so its
// dialog can say why, while assignments never throw and a synchronisation goes on with the next.
class CustomerLabelActionsNotifier : public QObject {
    Q_OBJECT
public:
    enum class State { idle, saving, done, failed };

    explicit CustomerLabelActionsNotifier(CustomerLabelsRepository& repository, QObject* parent = nullptr);

    State state() const { return m_state; }

    // Never a system label.
    QCoro::Task<CustomerLabel> create(QString name, QString color);
    QCoro::Task<void> assign(QString customerId, QString labelId);
    QCoro::Task<void> unassign(QString customerId, QString labelId);

signals:
    void stateChanged(quorvane::CustomerLabelActionsNotifier::State state);

private:
    void setState(State state);
    void fail(const char* operation, const std::exception_ptr& failure);
    // Awaits the request; a failure is logged and becomes the state, never thrown.
    QCoro::Task<void> quietly(const char* operation, QCoro::Task<void> request);

    CustomerLabelsRepository& m_repository;
    State m_state = State::idle;
};

// Brings the customer's label assignments in line with the selection, one request at a time:
// first the removals of old labels no longer selected (in the old order), then the additions (in
// the selection's order). Labels that stay are not touched; a failed change leaves the others.
QCoro::Task<void> syncCustomerLabels(CustomerLabelActionsNotifier& actions, QString customerId,
                                     QList<CustomerLabel> before, QList<CustomerLabel> selected);

// Follows the changes of the `customer_labels` table: `onChange` runs for every change event and
// every failure of the subscription (the label list loads again then). Unsubscribes when it goes.
class CustomerLabelChanges {
public:
    CustomerLabelChanges(RealtimeClient& realtime, std::function<void()> onChange);
    ~CustomerLabelChanges();
    CustomerLabelChanges(const CustomerLabelChanges&) = delete;
    CustomerLabelChanges& operator=(const CustomerLabelChanges&) = delete;

private:
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
};

} // namespace quorvane
