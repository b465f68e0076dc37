#pragma once

// The invoice service's and the notes' PDF renderers over the one invoice layout.

#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/pdf/InvoicePdfBuilder.h"

namespace quorvane {

class BuilderInvoicePdfRenderer final : public InvoicePdfRenderer {
public:
    explicit BuilderInvoicePdfRenderer(InvoicePdfBuilder& builder) : m_builder(builder) {}
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override;

private:
    InvoicePdfBuilder& m_builder;
};

class BuilderNotePdfRenderer final : public NotePdfRenderer {
public:
    explicit BuilderNotePdfRenderer(InvoicePdfBuilder& builder) : m_builder(builder) {}
    QCoro::Task<QByteArray> render(NotePdfRequest request) override;

private:
    InvoicePdfBuilder& m_builder;
};

// What a note request prints with: the layout's note mode, with the request's labels, flags and
// payment method.
InvoicePdfOptions invoicePdfOptionsOfNote(const NotePdfRequest& request);

} // namespace quorvane
