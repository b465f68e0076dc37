#pragma once

// The Delete button of the confirmation that the work-order list shows for one work order.

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// Closes the confirmation, closes the table's detail and panels (before the backend is asked, so
// that they close even when the deletion fails), then deletes the work order through the account's
// work-order controller, whose state tells how it went.
QCoro::Task<void> deleteWorkOrderConfirmed(std::function<void()> closeDialog, ProviderContainer& account, QString tripId);

} // namespace quorvane
