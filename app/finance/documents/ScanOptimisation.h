#pragma once

// Making the files of one e-mail fit Gmail's limits: large image-only PDFs are rendered again at a
// lower resolution as JPEG pages, largest first and only until the message fits. A PDF that is
// signed, encrypted, carries a form, annotations, links, embedded files or any text stays as it is.

#include "finance/documents/DocumentEmail.h"
#include "finance/documents/RelatedDocuments.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct ScanRenderSetting {
    int dpi = 300;
    int quality = 92;
};
// Tried in this order; a lower one only while the message still does not fit.
inline constexpr ScanRenderSetting kScanRenderSettings[] = {{300, 92}, {200, 92}, {150, 90}};
inline constexpr qint64 kMinimumScanBytes = 262'144;
inline constexpr int kMaximumScanPages = 40;
inline constexpr qint64 kMaximumRenderedPixels = 16'000'000;

// Signatures, forms, annotations, embedded files, encryption or XFA found in the bytes.
bool pdfMustStayOriginal(const QByteArray& bytes);
// An image object found in the bytes.
bool pdfHasRasterContent(const QByteArray& bytes);

// Every page rendered at `dpi` and stored as a JPEG page of the same size in points; none when a
// page is too large to render or does not render.
QCoro::Task<std::optional<QByteArray>> renderPdfAsJpegPages(QByteArray source, int dpi, int quality);
// A smaller copy of an image-only PDF, or none when it must stay, does not shrink or changed its
// page count. `fits` tells whether a candidate lets the message fit, which ends the search.
QCoro::Task<std::optional<InMemoryFile>> compressScannedPdf(InMemoryFile attachment,
    std::function<bool(const InMemoryFile&)> fits);
// The attachments with the largest PDFs of 256 KiB and more shrunk, one at a time, until the
// message (the main document, the body and the attachments) fits. Never fails.
QCoro::Task<AttachmentPreparation> prepareEmailAttachments(QList<InMemoryFile> attachments, QString htmlBody,
    QByteArray mainDocument);

} // namespace quorvane
