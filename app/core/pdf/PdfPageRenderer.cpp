/*
 * Passes page queries on to an engine opened from the PDF's bytes, and answers with zero or an
 * empty value when there is none.
 */
#include "core/pdf/PdfPageRenderer.h"

#include "core/runtime/EngineModule.h"

namespace quorvane {

PdfPageRenderer::PdfPageRenderer(const QByteArray& bytes)
{
    const auto open = QUORVANE_ENGINE_ENTRY("quorvane_pdf_render_engine", quorvane_open_pdf_render);
    // A null result is kept as it is; isReady() and the checks below depend on it.
    m_engine.reset(open(bytes));
}

PdfPageRenderer::~PdfPageRenderer() = default;

int PdfPageRenderer::pageCount() const
{
    return m_engine ? m_engine->pageCount() : 0;
}

QSizeF PdfPageRenderer::pagePointSize(int page) const
{
    return m_engine ? m_engine->pagePointSize(page) : QSizeF();
}

QImage PdfPageRenderer::render(int page, QSize pixels) const
{
    return m_engine ? m_engine->render(page, pixels) : QImage();
}

QString PdfPageRenderer::pageText(int page) const
{
    return m_engine ? m_engine->pageText(page) : QString();
}

} // namespace quorvane
