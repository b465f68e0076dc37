#pragma once

#include "domain/workers/Worker.h"

#include <QList>

namespace quorvane {

// The workers whose name, job title, e-mail, phone, id or "active"/"inactive" contains the query
// (trimmed, any case), in their order; a blank query keeps the list.
QList<Worker> filterWorkersBySearch(const QList<Worker>& workers, const QString& query);

} // namespace quorvane
