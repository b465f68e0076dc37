#pragma once

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// Reads the live vehicles again (and the maintenance rows too when asked) and ends with the next
// list or the failure that replaces it; it stops waiting when `owner` goes, or after 30 s.
QCoro::Task<void> reloadFleetVehicles(ProviderContainer* account, QPointer<QObject> owner, bool maintenanceToo);

} // namespace quorvane
