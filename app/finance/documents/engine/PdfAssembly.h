#pragma once

// PDFs put together from pages through libqpdf: image files as pages, JPEG pages, page counts and
// documents joined page by page. The run form loads this as an engine module on first use
// (core/runtime/EngineModule.h); PdfBundling.h is what callers include.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvane {

// Images larger than this are refused before they are decoded.
inline constexpr qint64 kMaxImagePixels = 50'000'000;

// One A4 page per frame of the image file `bytes` named `fileName`; FormatError "Could not decode
// <file name>" or "The image is too large: <file name>". Safe on any thread.
QByteArray imageBytesAsPdf(const QByteArray& bytes, const QString& fileName);

// The number of pages, or none when the bytes do not open as a PDF (damaged, or protected by a
// password).
std::optional<int> pdfPageCount(const QByteArray& bytes);

// One page per JPEG, sized in points as given, the image stretched over the whole page without
// margins; the JPEG bytes are embedded as they are. FormatError for bytes that are not a JPEG.
struct JpegPage {
    QByteArray jpeg;
    double widthPoints = 0;
    double heightPoints = 0;
};
QByteArray jpegPagesAsPdf(const QList<JpegPage>& pages);

// The pages of the documents in order, each imported as it is.
QByteArray mergePdfDocuments(const QList<QByteArray>& documents);

// The calls above as the module's entry gives them.
struct PdfAssembly {
    QByteArray (*imageBytesAsPdf)(const QByteArray& bytes, const QString& fileName);
    std::optional<int> (*pdfPageCount)(const QByteArray& bytes);
    QByteArray (*jpegPagesAsPdf)(const QList<JpegPage>& pages);
    QByteArray (*mergePdfDocuments)(const QList<QByteArray>& documents);
};

} // namespace quorvane

extern "C" Q_DECL_EXPORT const quorvane::PdfAssembly* quorvane_pdf_assembly();
