#pragma once

// The direction of the invoice table's sort by a time column: "Newest First" or "Oldest First".

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// "Sort " and the column's label; true for "Oldest First", false for "Newest First", none when the
// dialog closes without a choice.
QCoro::Task<std::optional<bool>> askInvoiceSortDirection(QPointer<QWidget> context, QString columnLabel);

} // namespace quorvane
