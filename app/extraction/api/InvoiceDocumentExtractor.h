#pragma once

// The reading of finance documents (invoices, supplier invoices, credit notes) from a PDF or a
// photo. The application talks to the reader through InvoiceDocumentExtractor only: the hosted
// model's extractor when the installation has its key, the in-process fake in tests and local
// runs that ask for it. With no extractor the imports are not offered.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/runtime/MeetingPoint.h"
#include "core/runtime/ProviderContainer.h"
#include "extraction/api/OcrExtraction.h"
#include "domain/catalogue/InvoiceCategoryNames.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

using InvoiceExtractionResult = OcrExtractionResult<Invoice>;

struct InvoiceExtractionRequest {
    QByteArray bytes;
    QString mimeType;
    // The own company, so that the reader can tell it from the counterpart.
    std::optional<QString> companyName;
    std::optional<QString> eik;
    std::optional<QString> vatNumber;
    // Outgoing (debit) or incoming (credit); none reads as incoming.
    std::optional<PaymentType> direction;
};

class InvoiceDocumentExtractor {
public:
    virtual ~InvoiceDocumentExtractor() = default;
    // Never throws for a document it cannot read: the result says why.
    virtual QCoro::Task<InvoiceExtractionResult> extract(InvoiceExtractionRequest request) = 0;
};

// The account's extractor; none hides the import choices.
extern const Provider<std::shared_ptr<InvoiceDocumentExtractor>> invoiceDocumentExtractorProvider;


} // namespace quorvane
