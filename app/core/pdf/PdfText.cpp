/*
 * Opens a PDF through an engine module and forwards page queries to it.
 */
#include "core/pdf/PdfText.h"

#include "core/runtime/EngineModule.h"

namespace quorvane {

PdfTextDocument::PdfTextDocument(const QByteArray& bytes)
{
    const auto open = QUORVANE_ENGINE_ENTRY("quorvane_pdf_text_engine", quorvane_open_pdf_text);
    // The entry throws on unreadable or locked bytes, so m_engine is never null afterwards.
    m_engine.reset(open(bytes));
}

PdfTextDocument::~PdfTextDocument() = default;

int PdfTextDocument::pageCount() const
{
    return m_engine->pageCount();
}

PdfPageText PdfTextDocument::page(int index) const
{
    return m_engine->page(index);
}

} // namespace quorvane
