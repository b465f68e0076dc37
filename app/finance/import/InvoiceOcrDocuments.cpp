/*
 * Checks a chosen file by its extension and builds the document for the extraction, including the
 * copy kept with the draft. checkOcrFileType needs only the name, so it can run before any bytes
 * are read. prepareInvoiceDocument leaves typing and refusal to prepareOcrDocument and only then
 * offers a picture to the optimiser.
 */
#include "finance/import/InvoiceOcrDocuments.h"

#include "core/runtime/AppErrors.h"
#include "extraction/api/OcrDocuments.h"

#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QString mimeTypeOfOcrFile(const QString& fileName)
{
    // Only the part after the last dot counts: "scan.PDF" gives "pdf", "a.pdf.zip" gives "zip". A
    // name without a dot gives an empty extension and ends as unsupported.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == u"pdf"_s)
        return u"application/pdf"_s;
    if (extension == u"jpg"_s || extension == u"jpeg"_s)
        return u"image/jpeg"_s;
    if (extension == u"png"_s)
        return u"image/png"_s;
    return {};
}

// The refusal names the type the file's name suggests, as the system's type database knows it.
ArgumentError unsupportedOcrType(const QString& fileName, Language language)
{
    const QString detected = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    return ArgumentError(ocrDocumentTexts::unsupported.pick(language).arg(detected));
}

} // namespace

void checkOcrFileType(const QString& fileName, Language language)
{
    if (mimeTypeOfOcrFile(fileName).isEmpty())
        throw unsupportedOcrType(fileName, language);
}

PreparedOcrDocument prepareInvoiceDocument(QByteArray bytes, const QString& fileName,
    const OcrImageOptimiser& optimiser, Language language)
{
    PreparedOcrDocument checked = prepareOcrDocument(std::move(bytes), fileName, OcrImageConverter{}, language);
    // Tests the type prepareOcrDocument settled on, not the extension. An empty optimiser is false
    // here, so preparedBytes stays as prepared.
    if (optimiser && checked.mimeType != u"application/pdf"_s) {
        QByteArray smaller = optimiser(checked.originalBytes, checked.mimeType);
        // An optimiser that fails gives nothing back; the original is kept then.
        if (!smaller.isEmpty())
            checked.preparedBytes = std::move(smaller);
    }
    return checked;
}

} // namespace quorvane
