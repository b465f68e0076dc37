#pragma once

// One model answer read into a draft invoice: the JSON object out of the answer's text, the
// parties settled, the header fields and lines normalised, and what the user should review.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/runtime/Instant.h"
#include "extraction/InvoiceLineItems.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct ParsedInvoiceReply {
    std::optional<Invoice> invoice;
    QList<LineItemIssue> lineIssues;
    // Set when the answer was read and refused (its currency).
    std::optional<QString> failureMessage;
    QStringList warnings;
    // "issueDate" and/or "dueDate" when the answer's value names no date.
    QStringList unreadableFields;
};

// No invoice when the answer holds no usable object, an "error" key or no invoice data.
ParsedInvoiceReply processJsonResponse(const QString& text, PaymentType direction, const QString& companyName,
    const QString& eik, const QString& vatNumber, const Instant& now);

} // namespace quorvane
