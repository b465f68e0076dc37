#pragma once

// What PdfPageRenderer asks of the page renderer over Qt's PDF library, an engine module loaded on
// first use (core/runtime/EngineModule.h). Qt's PDF library does not show through this header.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

namespace quorvane {

class PdfRenderEngine {
public:
    virtual ~PdfRenderEngine() = default;
    virtual int pageCount() const = 0;
    // The page's size in points (1/72 inch); empty for a page that does not exist.
    virtual QSizeF pagePointSize(int page) const = 0;
    // The page drawn into `pixels`, transparent where the page has no background of its own;
    // null when it cannot be drawn.
    virtual QImage render(int page, QSize pixels) = 0;
    // The text of the page's text layer; empty for a page without one.
    virtual QString pageText(int page) const = 0;
};

} // namespace quorvane

// The document of `bytes`, over its own copy of them; null when they are no readable PDF.
extern "C" Q_DECL_EXPORT quorvane::PdfRenderEngine* quorvane_open_pdf_render(const QByteArray& bytes);
