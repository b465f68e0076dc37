#pragma once

// A PDF's pages drawn as images: previews of stored scans, printing, and the pictures sent for
// reading. The renderer is loaded on the first document (core/pdf/render/PdfRenderEngine.h).

#include "core/pdf/render/PdfRenderEngine.h"

#include <memory>

namespace quorvane {

// One open document over its own copy of the bytes, closed when the object goes. Not shared
// between threads.
class PdfPageRenderer {
public:
    // Throws EngineUnavailableError when the renderer cannot be loaded; bytes that are no readable
    // PDF give a renderer that is not ready.
    explicit PdfPageRenderer(const QByteArray& bytes);
    ~PdfPageRenderer();
    PdfPageRenderer(const PdfPageRenderer&) = delete;
    PdfPageRenderer& operator=(const PdfPageRenderer&) = delete;

    bool isReady() const { return m_engine != nullptr; }
    // 0 when not ready.
    int pageCount() const;
    // In points; empty when not ready or for a page that does not exist.
    QSizeF pagePointSize(int page) const;
    // The page (from 0) drawn into `pixels`; null when not ready or it cannot be drawn.
    QImage render(int page, QSize pixels) const;
    // The page's text layer; empty when not ready or the page has none.
    QString pageText(int page) const;

private:
    std::unique_ptr<PdfRenderEngine> m_engine;
};

} // namespace quorvane
