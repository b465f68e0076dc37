#pragma once

// What the InvoiceRepository files share: the columns of a whole invoice row and the few helpers
// its reads and its writes both use.

#include "core/backend/RestQuery.h"

#include <QList>
#include <QString>

namespace quorvane::invoiceRepositoryParts {

inline const QString kInvoiceSelect = QStringLiteral("*, invoice_line_items(*)");
inline const QString kCreditNumberRequired = QStringLiteral("A supplier invoice number is required for a credit invoice.");

inline QList<RestValue> restValues(const QList<QString>& ids)
{
    QList<RestValue> values;
    for (const QString& id : ids)
        values.append(RestValue(id));
    return values;
}

} // namespace quorvane::invoiceRepositoryParts
