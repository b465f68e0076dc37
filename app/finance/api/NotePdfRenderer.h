#pragma once

// The seam between the note repositories and the invoice PDF layout: a note is printed as an
// invoice-shaped value with the note's labels and options; the PDF area fills in the renderer
// (InvoicePdfBuilder). Until it does, the default renderer says that notes cannot be printed.

#include "core/models/CompanyRecords.h"
#include "core/runtime/AppErrors.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// How the layout prints a note, where it differs from an invoice.
struct NotePdfLayoutOptions {
    // "creditNote" / "debitNote" and "creditNoteNo" / "debitNoteNo".
    QString titleLabelKey;
    QString numberLabelKey;
    int quantityDecimals = 6;
    // The unit price cell: currency code, a blank, the price.
    std::function<QString(double price, const QString& currency)> formatUnitPrice;
    // Plain count quantities print no unit label.
    bool showCountLabel = false;
    // None: no payment method line.
    std::optional<QString> paymentMethod;
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    bool recurringTemplate = false;
};

struct NotePdfRequest {
    Invoice invoice;
    CompanyProfile profile;
    // "en" or "bg".
    QString language;
    NotePdfLayoutOptions options;
};

class NotePdfRenderer {
public:
    virtual ~NotePdfRenderer() = default;
    virtual QCoro::Task<QByteArray> render(NotePdfRequest request) = 0;
};

// What the application has until the PDF layout provides its renderer.
class UnavailableNotePdfRenderer final : public NotePdfRenderer {
public:
    QCoro::Task<QByteArray> render(NotePdfRequest) override
    {
        throw StateError(QStringLiteral("The note PDF renderer is not available"));
        co_return QByteArray();
    }
};

} // namespace quorvane
