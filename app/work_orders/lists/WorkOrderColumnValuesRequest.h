#pragma once

// The table asks for its column filters' value lists only when a filter menu needs them: until
// then it shows empty lists and nothing is read. Once asked, it follows the values of the list's
// current search from then on.

#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

// False until the table first asked for its column values; it stays true afterwards.
extern const Provider<bool> workOrderColumnValuesRequestedProvider;

// Marks the values as asked for, reads them again when their last read failed, and gives them
// (column id -> its distinct cell texts) for the list's current query.
QCoro::Task<QList<std::pair<QString, QStringList>>> requestWorkOrderColumnValues(ProviderContainer& account);

} // namespace quorvane
