#pragma once

// What the model is asked for an invoice: the prompt with the user's company, the direction, the
// offered categories and the document's own text, and the response schema every answer follows.

#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

QString invoiceExtractionPrompt(const QString& companyName, const QList<QString>& categories, PaymentType direction,
    const std::optional<QString>& pdfTextHint, const QString& eik, const std::optional<QString>& vatNumber);
Json invoiceExtractionSchema(const QList<QString>& categories);
// The built-in catalogue with the user's own names after it (trimmed, no repeats), as offered for
// the direction.
QList<QString> allowedInvoiceCategories(const QList<QString>& loaded, PaymentType direction);
// The catalogue's spelling of a line's category; "Other" when it names none.
QString assignCatalogCategory(const QString& category, const QList<QString>& allowed, PaymentType direction);

} // namespace quorvane
