/*
 * Reads and writes customer labels and their assignments as rows of two backend tables, and works
 * out which assignments a new selection changes. Each method builds one request and awaits it
 * without catching, so a failure reaches the caller.
 */
#include "partners/customers/CustomerLabelsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "domain/customers/CustomerRows.h"

#include <QDebug>

namespace quorvane {

namespace {
const QString kLabels = QStringLiteral("customer_labels");
const QString kAssignments = QStringLiteral("customer_label_assignments");
} // namespace

QCoro::Task<QList<CustomerLabel>> CustomerLabelsRepository::loadLabels()
{
    auto read = m_client.from(kLabels).select().order(QStringLiteral("name"), RestOrder::desc().nullsLast()).execute();
    const Json rows = co_await std::move(read);
    co_return records::listFromJson<CustomerLabel>(rows);
}

QCoro::Task<CustomerLabel> CustomerLabelsRepository::createLabel(CustomerLabel label)
{
    // One reading of the clock serves both timestamps, so a new row has equal created_at and
    // updated_at.
    const std::string now = m_clock.now().toUtc().toIsoUtc().toStdString();
    auto insert = m_client.from(kLabels)
                      .insert(Json{{"name", label.name.toStdString()}, {"color", label.color.toStdString()},
                                   {"is_system", false}, {"created_at", now}, {"updated_at", now}})
                      .select()
                      .single()
                      .execute();
    const Json row = co_await std::move(insert);
    co_return records::fromJson<CustomerLabel>(row);
}

QCoro::Task<void> CustomerLabelsRepository::assignLabel(QString customerId, QString labelId)
{
    auto insert = m_client.from(kAssignments)
                      .insert(Json{{"customer_id", customerId.toStdString()}, {"label_id", labelId.toStdString()}})
                      .execute();
    co_await std::move(insert);
}

QCoro::Task<void> CustomerLabelsRepository::unassignLabel(QString customerId, QString labelId)
{
    // Both filters are needed: the customer alone would match all of that customer's assignments,
    // the label alone those of every customer carrying it.
    auto remove = m_client.from(kAssignments)
                      .remove()
                      .eq(QStringLiteral("customer_id"), customerId)
                      .eq(QStringLiteral("label_id"), labelId)
                      .execute();
    co_await std::move(remove);
}

QString labelColorText(quint32 argb)
{
    // The mask drops the alpha, and the zero fill keeps six digits: 0xFF06B6D4 becomes 0x06B6D4
    // and gives "#06b6d4", where a space would otherwise stand for the leading zero.
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// Labels are compared by id only, so a changed name or colour is no difference. An id that occurs
// twice in a list is reported once, and an empty selection removes every old label.
LabelChanges labelChanges(const QList<CustomerLabel>& before, const QList<CustomerLabel>& selected)
{
    QStringList oldIds;
    for (const CustomerLabel& label : before)
        oldIds.append(label.id);
    QStringList newIds;
    for (const CustomerLabel& label : selected)
        newIds.append(label.id);
    LabelChanges changes;
    for (const QString& id : std::as_const(oldIds)) {
        if (!newIds.contains(id) && !changes.removals.contains(id))
            changes.removals.append(id);
    }
    for (const QString& id : std::as_const(newIds)) {
        if (!oldIds.contains(id) && !changes.additions.contains(id))
            changes.additions.append(id);
    }
    return changes;
}

} // namespace quorvane
