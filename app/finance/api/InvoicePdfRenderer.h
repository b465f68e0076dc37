#pragma once

// The seam between the invoice service and the invoice PDF layout: the service hands over what
// to print, the PDF area fills in the renderer (InvoicePdfBuilder).

#include "core/models/CompanyRecords.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct InvoicePdfRequest {
    Invoice invoice;
    CompanyProfile profile;
    // "en" or "bg".
    QString language;
    QString paymentMethod;
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
};

class InvoicePdfRenderer {
public:
    virtual ~InvoicePdfRenderer() = default;
    // The PDF of an ordinary invoice (not a recurring template), the builder's other settings at
    // their defaults.
    virtual QCoro::Task<QByteArray> render(InvoicePdfRequest request) = 0;
};

} // namespace quorvane
