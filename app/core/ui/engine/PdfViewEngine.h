#pragma once

// What PdfPageView asks of the viewer over Qt's PDF widgets, an engine module loaded on the first
// view (core/runtime/EngineModule.h). Qt's PDF library does not show through this header.

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace quorvane {

enum class PdfViewZoom { fitToWidth, fitInView, custom };

// The viewer is a widget of its own: it goes with its parent, and this interface with it.
class PdfViewEngine {
public:
    virtual QWidget* widget() = 0;
    // Shows these bytes (its own copy) in place of the previous document; false when they are no
    // readable PDF.
    virtual bool load(const QByteArray& bytes) = 0;
    virtual int pageCount() const = 0;
    virtual void setZoom(PdfViewZoom zoom) = 0;
    virtual double zoomFactor() const = 0;
    // Sets the custom zoom.
    virtual void setZoomFactor(double factor) = 0;
    // Scrolls to the page (from 0), keeping the zoom.
    virtual void jumpToPage(int page) = 0;
    // Called with the page (from 0) scrolled to.
    virtual void onPageChanged(std::function<void(int)> changed) = 0;

protected:
    ~PdfViewEngine() = default;
};

} // namespace quorvane

// A viewer of the pages one under the other, fitted to the width, as a child of `parent`.
extern "C" Q_DECL_EXPORT quorvane::PdfViewEngine* quorvane_create_pdf_view(QWidget* parent);
