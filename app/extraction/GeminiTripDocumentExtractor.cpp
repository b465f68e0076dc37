/*
 * Reads a work order from a document through the hosted model. extract fetches the PDF's text when
 * the bytes are a PDF, and runExtraction asks the model, asks again with more tokens if the answer
 * was cut off, and parses and checks the reply. The hint serves twice, in the prompt and again in
 * the parser. Errors end as failure results, not as exceptions.
 */
#include "extraction/GeminiTripDocumentExtractor.h"

#include "core/runtime/OwnerGone.h"
#include "documents/api/AttachmentFiles.h"
#include "extraction/InvoiceFieldReading.h"
#include "extraction/TripPrompt.h"
#include "extraction/TripReplyParsing.h"

using namespace Qt::StringLiterals;

namespace quorvane {

GeminiTripDocumentExtractor::GeminiTripDocumentExtractor(GeminiSettings settings, Clock& clock, RandomSource random,
    PdfTextHintSettings hints)
    : m_client(std::move(settings), clock, std::move(random))
    , m_hints(clock, std::move(hints))
{
}

QCoro::Task<TripExtractionResult> GeminiTripDocumentExtractor::extract(QByteArray bytes, QString mimeType)
{
    // Must be taken before the wait on the hint, because afterwards m_lifetime may no longer
    // exist.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    try {
        // Only the content decides whether there is a PDF's text to quote, never the declared type.
        std::optional<QString> hint;
        if (pdfTextHintMimeType(bytes) == u"application/pdf"_s) {
            auto hinting = m_hints.read(bytes);
            hint = co_await std::move(hinting);
            if (!alive)
                throw OwnerGoneError();
        }
        auto running = runExtraction(std::move(bytes), std::move(mimeType), std::move(hint));
        co_return co_await std::move(running);
    } catch (...) {
    }
    // Errors from reading the hint and the loss of the extractor during that wait both end as
    // unknown.
    co_return TripExtractionResult::failure(OcrFailureReason::unknown);
}

QCoro::Task<TripExtractionResult> GeminiTripDocumentExtractor::runExtraction(QByteArray bytes, QString mimeType,
    std::optional<QString> hint)
{
    QString failureText;
    try {
        // A text of blanks only is dropped here, before the prompt is built, so prompt and parser
        // agree that there is no hint.
        if (hint && hint->trimmed().isEmpty())
            hint.reset();
        const QString prompt = tripExtractionPrompt(hint);
        // The model client is the extractor's own: a call that came back (rather than ending with
        // OwnerGoneError) found both alive.
        auto first = m_client.generate(bytes, prompt, kFirstTokens, mimeType, tripExtractionSchema());
        std::optional<GeminiCallResult> call = co_await std::move(first);
        if (call && call->finishReason == u"MAX_TOKENS"_s) {
            auto repeat = m_client.generate(bytes, prompt, kRepeatTokens, mimeType, tripExtractionSchema());
            // A failed repeat leaves call empty and is reported as a failure; the cut-off answer
            // is not used in its place.
            call = co_await std::move(repeat);
        }
        if (!call) {
            co_return TripExtractionResult::failure(
                classifyOcrError(m_client.lastError().value_or(u"Gemini returned no response"_s)));
        }
        TripReplyParser parser;
        std::optional<TripOcrData> data = parser.parse(call->text, hint);
        if (!data)
            co_return TripExtractionResult::failure(OcrFailureReason::jsonParseFailed, callDiagnostics(*call));
        // The reply could be read by now, so errors found here count as failed validation and keep
        // their warnings, unlike the unreadable reply above.
        const OcrCheckResult check = validateTripOcrData(*data);
        if (!check.errors.isEmpty()) {
            co_return TripExtractionResult::failure(
                OcrFailureReason::validationFailed, callDiagnostics(*call, check.warnings));
        }
        co_return TripExtractionResult::succeeded(std::move(*data), callDiagnostics(*call, check.warnings));
    } catch (const std::exception& error) {
        failureText = QString::fromUtf8(error.what());
    } catch (...) {
        failureText = u"unknown error"_s;
    }
    co_return TripExtractionResult::failure(classifyOcrError(failureText));
}

} // namespace quorvane
