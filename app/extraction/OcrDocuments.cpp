/*
 * Checks an uploaded document and prepares it for reading, turning images into PDF when a
 * converter is given. prepareOcrDocument does the work and throws ArgumentError with a text in the
 * user's language; the background variant runs it with convertImageToPdf through the serialised
 * runner.
 */
#include "extraction/api/OcrDocuments.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/SerializedBackground.h"
#include "documents/api/AttachmentFiles.h"

using namespace Qt::StringLiterals;

namespace quorvane {

PreparedOcrDocument prepareOcrDocument(QByteArray bytes, const QString& fileName, const OcrImageConverter& converter,
    Language language)
{
    if (bytes.isEmpty())
        throw ArgumentError(ocrDocumentTexts::empty.pick(language));
    // A document of exactly the maximum size passes.
    if (bytes.size() > kOcrDocumentMaxBytes)
        throw ArgumentError(ocrDocumentTexts::tooLarge.pick(language));
    // A name without a "." has no extension to tell the type by.
    const QString mime = detectDocumentMimeType(bytes, fileName.contains(u'.') ? fileName : QString());
    if (mime != u"application/pdf"_s && mime != u"image/jpeg"_s && mime != u"image/png"_s)
        throw ArgumentError(ocrDocumentTexts::unsupported.pick(language).arg(mime));
    if (converter && mime.startsWith(u"image/"_s)) {
        // Converted before the result is built, because the initialiser moves bytes away first.
        // The file name changes to match the PDF.
        QByteArray converted = converter(bytes);
        return PreparedOcrDocument{std::move(bytes), mime, std::move(converted), pdfFileNameFor(fileName)};
    }
    // QByteArray shares its data implicitly, so this copy duplicates no content.
    QByteArray kept = bytes;
    return PreparedOcrDocument{std::move(bytes), mime, std::move(kept), fileName};
}

QCoro::Task<PreparedOcrDocument> prepareOcrDocumentInBackground(QByteArray bytes, QString fileName, Language language)
{
    auto preparing = runSerializedInBackground(
        [fileName, language](QByteArray document) {
            return prepareOcrDocument(std::move(document), fileName,
                [language](const QByteArray& image) { return convertImageToPdf(image, language); }, language);
        },
        std::move(bytes));
    co_return co_await std::move(preparing);
}

} // namespace quorvane
