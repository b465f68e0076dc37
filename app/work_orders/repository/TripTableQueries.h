#pragma once

// Pieces the reads of `trips` share: the order by one column, the keyset bound after a row, and
// the failure as a backend error.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"

#include <QString>

#include <exception>
#include <optional>

namespace quorvane {

// Columns the table never holds null in. Ordered with the database's own null placement, a read
// by them follows the index instead of sorting every row of the company; nullable columns keep
// their nulls at the end.
bool isNonNullSortColumn(const QString& column);
RestOrder tripTableOrder(const QString& column, bool ascending);

// Only the rows after (value, id) in the order of `column` then id: the bound on the column alone
// lets the index start there; ties on the value are broken by id.
void readAfterRow(RestQuery& query, const QString& column, const QString& value, const QString& id, bool ascending);

// The failure as a backend error, when it is one. Coroutines here catch into an exception_ptr
// and decide outside the handler: GCC 12 frees a coroutine's arguments twice when a handler
// rethrows.
std::optional<BackendException> asBackendError(const std::exception_ptr& failure);

} // namespace quorvane
