/*
 * Derives a preview pane's view from its PDF bytes, generating flag and error text; bytes outrank
 * the other two, so a shown PDF does not give way to the generating or error view.
 */
#include "finance/preview/LivePreviewPaneModel.h"

#include "core/runtime/FailureText.h"

namespace quorvane {

PreviewPaneModel::View PreviewPaneModel::view() const
{
    if (m_isGenerating && !m_pdfBytes)
        return View::generating;
    if (m_errorText && !m_pdfBytes)
        return View::error;
    if (!m_pdfBytes)
        return View::empty;
    return View::pdf;
}

void PreviewPaneModel::beginRender()
{
    if (m_pdfBytes)
        return;
    m_isGenerating = true;
    m_errorText.reset();
    emit changed();
}

void PreviewPaneModel::applyResult(const LivePreviewResult& result)
{
    // Identical bytes leave m_pdfChanged alone, so the viewer is not told to redraw the same
    // picture.
    if (!result.bytes || (m_pdfBytes && *m_pdfBytes == *result.bytes)) {
        m_isGenerating = false;
        if (!m_pdfBytes && result.error)
            m_errorText = failureText(result.error);
    } else {
        m_pdfBytes = result.bytes;
        m_pdfChanged = true;
        m_isGenerating = false;
        m_errorText.reset();
    }
    emit changed();
}

} // namespace quorvane
