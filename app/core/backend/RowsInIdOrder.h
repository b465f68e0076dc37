#pragma once

#include "core/backend/RestQuery.h"

#include <functional>

namespace quorvane {

// Every row of a relation that `filtered` selects (its select must name "id"), page by page in id
// order, so that no cap of the server on the rows of one answer cuts the list. A page that does
// not move past the last id read fails with StateError `stalled` rather than reading it again.
// With `untilEmptyPage` a short page does not end the read (a server that caps answers below
// `pageSize` still gives every row); otherwise it does.
QCoro::Task<Json> readRowsInIdOrder(std::function<RestQuery()> filtered, int pageSize, QString stalled,
    bool untilEmptyPage = false);

} // namespace quorvane
