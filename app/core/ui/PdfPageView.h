#pragma once

// A read-only view of a PDF's pages, one under the other, fitted to the width: the previews of the
// editors, of saved and stored documents. It keeps the bytes it shows. The viewer itself is loaded
// on the first view (core/ui/engine/PdfViewEngine.h).

#include "core/ui/engine/PdfViewEngine.h"

#include <QWidget>

namespace quorvane {

// What shows around and between the pages: white, as on paper, or the theme's own shade.
enum class PdfViewBackdrop { white, theme };

class PdfPageView : public QWidget {
    Q_OBJECT
public:
    // Throws EngineUnavailableError when the viewer cannot be loaded.
    explicit PdfPageView(QWidget* parent = nullptr, PdfViewBackdrop backdrop = PdfViewBackdrop::white);
    ~PdfPageView() override;

    // Shows these bytes in place of the previous document; false when they are no readable PDF.
    bool showPdf(const QByteArray& bytes);
    int pageCount() const;
    void setZoom(PdfViewZoom zoom);
    double zoomFactor() const;
    // Sets the custom zoom.
    void setZoomFactor(double factor);
    // Scrolls to the page (from 0), keeping the zoom.
    void jumpToPage(int page);

signals:
    // The page (from 0) scrolled to.
    void currentPageChanged(int page);

private:
    PdfViewEngine* m_engine = nullptr;
};

} // namespace quorvane
