#pragma once

// The company's customer labels and which customers carry them. Neither table is filtered or
// written by company here: the backend decides which rows the signed-in user reaches.

#include "core/runtime/Clock.h"
#include "domain/catalogue/CustomerRecords.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class CustomerLabelsRepository {
public:
    explicit CustomerLabelsRepository(BackendClient& client, Clock& clock) : m_client(client), m_clock(clock) {}

    // By name descending, nulls last.
    QCoro::Task<QList<CustomerLabel>> loadLabels();
    // Only the name and colour are used; never a system label.
    QCoro::Task<CustomerLabel> createLabel(CustomerLabel label);
    QCoro::Task<void> assignLabel(QString customerId, QString labelId);
    QCoro::Task<void> unassignLabel(QString customerId, QString labelId);

private:
    BackendClient& m_client;
    Clock& m_clock;
};

// "#" and the ARGB colour's red, green and blue in lower-case hexadecimal; the alpha is dropped.
QString labelColorText(quint32 argb);

// What a label synchronisation changes: the ids to remove (in the order of the old labels), then
// the ids to add (in the order of the selection). Labels that stay are not touched.
struct LabelChanges {
    QStringList removals;
    QStringList additions;
};
LabelChanges labelChanges(const QList<CustomerLabel>& before, const QList<CustomerLabel>& selected);

} // namespace quorvane
