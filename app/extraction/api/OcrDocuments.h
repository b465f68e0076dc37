#pragma once

// A document checked and typed for the hosted model, with the copy kept as its attachment.

#include "core/runtime/TextPair.h"
#include "extraction/api/OcrDocumentTexts.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct PreparedOcrDocument {
    // As the user chose it: what the model reads.
    QByteArray originalBytes;
    // "application/pdf", "image/jpeg" or "image/png".
    QString mimeType;
    // The copy to keep: the picture converted to a PDF when a converter was given, else the original.
    QByteArray preparedBytes;
    // The name to keep: after a conversion with ".pdf" for its last extension.
    QString fileName;
};

// A picture's bytes to the bytes of a PDF showing it.
using OcrImageConverter = std::function<QByteArray(const QByteArray&)>;

// The type by the leading bytes, else by the name's extension. ArgumentError with the user's text
// for an empty document, one above 20 MiB, or a type other than PDF, JPEG or PNG (TIFF included);
// a failing converter's own error passes through.
PreparedOcrDocument prepareOcrDocument(QByteArray bytes, const QString& fileName,
    const OcrImageConverter& converter = {}, Language language = Language::english);

// prepareOcrDocument with convertImageToPdf as the converter, run on the serialized background
// runner: a photo's PDF copy is made without holding up the screen. The same errors.
QCoro::Task<PreparedOcrDocument> prepareOcrDocumentInBackground(QByteArray bytes, QString fileName,
    Language language = Language::english);

// A photo or scan as a one-page A4 PDF, the picture fitted inside 2 cm margins at its own aspect
// ratio: how an import keeps a document that came as a picture. ArgumentError when the bytes are
// no picture. Heavy: run it on the serialized background runner.
QByteArray convertImageToPdf(const QByteArray& image, Language language = Language::english);

} // namespace quorvane
