#pragma once

#include <QImage>
#include <QPdfDocument>
#include <QPdfView>
#include <QSet>
#include <QWidget>

namespace quorvane::testing {

// Whether `viewer` shows its document's pages drawn, not only their blank sheets: it draws them on
// a worker thread after the document is ready, and a drawn page's anti-aliased text brings many
// shades where a blank sheet on its ground has a few.
inline bool pdfPagesDrawn(QPdfView* viewer)
{
    if (!viewer || !viewer->isVisible() || !viewer->document() || viewer->document()->status() != QPdfDocument::Status::Ready)
        return false;
    const QImage shown = viewer->viewport()->grab().toImage();
    QSet<QRgb> shades;
    for (int y = 0; y < shown.height(); y += 2) {
        for (int x = 0; x < shown.width(); x += 2) {
            shades.insert(shown.pixel(x, y));
            if (shades.size() > 24)
                return true;
        }
    }
    return false;
}

} // namespace quorvane::testing
