#pragma once

// What the selection bars of the work-order lists share: asking first, running the work on each
// work order behind a progress note that cannot be closed, then clearing the selection, reloading
// the list and reporting what succeeded and what failed.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/bulk/BulkWorkOrderService.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

class BulkWorkOrderActions {
public:
    BulkWorkOrderActions(QWidget* context, ProviderContainer& account);

    // True only on an explicit confirmation.
    QCoro::Task<bool> confirmAction(QString confirmLabel, QString message, QString title) const;
    // The summary's title is "<actionName> Result"; `onCompleted` runs before the selection clears.
    QCoro::Task<void> runWithProgress(QString progressMessage, std::function<QCoro::Task<BulkOperationResult>()> operation,
        TextPair actionName, std::function<void(const BulkOperationResult&)> onCompleted = {}) const;
    // "Delete Trips" for any number, then each work order deleted and checked in turn.
    QCoro::Task<void> deleteTrips(QList<Trip> trips) const;
    // "Update Status", then each work order's status written in turn.
    QCoro::Task<void> updateStatus(QList<Trip> trips, QString status) const;

    static void showResultDialog(QWidget* context, const BulkOperationResult& result, TextPair actionName);

private:
    QPointer<QWidget> m_context;
    ProviderContainer* m_account;
};

} // namespace quorvane
