#pragma once

// What follows the storing of supplier invoices on a finance screen: the fleet's full-service
// reminders of the serviced trucks, asked over the screen. The invoices are stored whatever
// happens here; a failure is only said.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// Nothing when no area restarts reminders or the screen went.
QCoro::Task<void> followStoredInvoicesWithFullServiceReminders(ProviderContainer& account, QPointer<QWidget> screen,
    QList<Invoice> stored, std::function<void(const QString& error)> showError);

} // namespace quorvane
