/*
 * Turns an invoice document into a checked Invoice with the help of the hosted model. extract
 * reads the PDF's text hint and hands it to runExtraction, which loads the categories, builds
 * schema and prompt, calls the model up to three times, and then parses and checks the reply. A
 * ticket taken before the first wait tells afterwards whether the extractor still exists, and must
 * be tested before a member is touched. Failures come back as results with a reason, not as
 * exceptions.
 */
#include "extraction/GeminiInvoiceDocumentExtractor.h"

#include "core/runtime/Clock.h"
#include "core/runtime/SerializedBackground.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/SofiaTime.h"
#include "extraction/DocumentPreparation.h"
#include "extraction/InvoiceFieldReading.h"
#include "extraction/InvoicePrompt.h"
#include "extraction/InvoiceReplyReading.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr int kFirstTokens = 8192;
constexpr int kRepeatTokens = 32768;

} // namespace

GeminiInvoiceDocumentExtractor::GeminiInvoiceDocumentExtractor(GeminiSettings settings, Clock& clock,
    CategoryLoader categories, RandomSource random, PdfTextHintSettings hints)
    : m_client(std::move(settings), clock, std::move(random))
    , m_clock(clock)
    , m_categories(std::move(categories))
    , m_hints(clock, std::move(hints))
{
}

GeminiInvoiceDocumentExtractor::~GeminiInvoiceDocumentExtractor() = default;

QCoro::Task<QList<QString>> GeminiInvoiceDocumentExtractor::loadCategories()
{
    // No loader, a loader that throws and a catalog that fails while loading all give an empty
    // list, so trouble with the categories does not stop the extraction.
    if (!m_categories)
        co_return QList<QString>();
    try {
        auto loading = m_categories();
        co_return co_await std::move(loading);
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Invoice OCR category catalog unavailable: "_s + QString::fromUtf8(error.what());
    }
    co_return QList<QString>();
}

QCoro::Task<InvoiceExtractionResult> GeminiInvoiceDocumentExtractor::extract(InvoiceExtractionRequest request)
{
    // Taken before any wait: once the extractor is gone, m_lifetime itself could no longer be
    // asked.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    try {
        auto hinting = m_hints.read(request.bytes);
        std::optional<QString> hint = co_await std::move(hinting);
        if (!alive)
            throw OwnerGoneError();
        auto running = runExtraction(std::move(request), std::move(hint));
        co_return co_await std::move(running);
    } catch (...) {
    }
    // The OwnerGoneError thrown above ends here too, so a caller whose extractor vanished still
    // gets an ordinary failure result.
    co_return InvoiceExtractionResult::failure(OcrFailureReason::unknown);
}

QCoro::Task<InvoiceExtractionResult> GeminiInvoiceDocumentExtractor::runExtraction(InvoiceExtractionRequest request,
    std::optional<QString> hint)
{
    QString failureText;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // A local reference to the clock, which outlives the extractor, so reading the time later does
    // not go through a member.
    Clock& clock = m_clock;
    try {
        const PaymentType direction = request.direction.value_or(PaymentType::credit);
        const QString companyName = request.companyName.value_or(QString());
        const QString eik = request.eik.value_or(QString());
        const QString vatNumber = request.vatNumber.value_or(QString());
        auto loading = loadCategories();
        const QList<QString> allowed = allowedInvoiceCategories(co_await std::move(loading), direction);
        if (!alive)
            throw OwnerGoneError();
        const Json schema = invoiceExtractionSchema(allowed);
        const std::optional<QString> usedHint = hint && !hint->isEmpty() ? hint : std::nullopt;
        const std::optional<QString> usedVat = vatNumber.isEmpty() ? std::nullopt : std::optional<QString>(vatNumber);
        const QString prompt = invoiceExtractionPrompt(companyName, allowed, direction, usedHint, eik, usedVat);

        // The model client is the extractor's own: a call that came back (rather than ending with
        // OwnerGoneError) found both alive. The other waits are checked here.
        auto first = m_client.generate(request.bytes, prompt, kFirstTokens, request.mimeType, schema);
        std::optional<GeminiCallResult> call = co_await std::move(first);
        // Only a PDF gets this second chance. The image shows the first page alone, so an answer
        // from it knows nothing of later pages.
        if (!call && looksLikePdf(request.mimeType, request.bytes)) {
            // The page is drawn on the application's background runner, not on the event loop.
            auto rendering = runSerializedInBackground(
                [](QByteArray pdf) { return renderFirstPdfPageAsPng(pdf); }, request.bytes);
            const std::optional<QByteArray> png = co_await std::move(rendering);
            if (!alive)
                throw OwnerGoneError();
            if (png) {
                auto image = m_client.generate(*png, prompt, kFirstTokens, u"image/png"_s, schema);
                call = co_await std::move(image);
            }
        }
        // The repeat replaces the cut-off answer even when it fails: call is then empty and the
        // failure below reports the repeat's error.
        if (call && isTokenLimitFinish(call->finishReason)) {
            auto repeat = m_client.generate(request.bytes, prompt, kRepeatTokens, request.mimeType, schema);
            call = co_await std::move(repeat);
        }
        if (!call) {
            co_return InvoiceExtractionResult::failure(
                classifyOcrError(m_client.lastError().value_or(u"Gemini returned no response"_s)));
        }

        ParsedInvoiceReply parsed =
            processJsonResponse(call->text, direction, companyName, eik, vatNumber, utcToSofiaWallTime(clock.now()));
        if (!parsed.invoice) {
            // A reply that gave no invoice but a message counts as failed validation; without a
            // message it counts as unreadable JSON.
            const OcrFailureReason reason =
                parsed.failureMessage ? OcrFailureReason::validationFailed : OcrFailureReason::jsonParseFailed;
            co_return InvoiceExtractionResult::failure(reason, callDiagnostics(*call));
        }
        Invoice invoice = *parsed.invoice;
        // The category the model named is only a proposal. Each line gets what
        // assignCatalogCategory picks from the allowed ones, and a line without a category goes in
        // as empty text.
        for (InvoiceLineItem& line : invoice.items)
            line.itemType = assignCatalogCategory(line.itemType.value_or(QString()), allowed, invoice.paymentType);
        const OcrCheckResult check = checkExtractedInvoice(invoice);
        QStringList warnings = check.warnings + parsed.warnings;
        for (const LineItemIssue& issue : parsed.lineIssues)
            warnings << lineIssueWarning(issue);
        // Built before the errors are looked at, so a refused invoice carries the same warnings
        // and unreadable fields as an accepted one.
        OcrDiagnostics diagnostics = callDiagnostics(*call, warnings, parsed.unreadableFields);
        if (!check.errors.isEmpty())
            co_return InvoiceExtractionResult::failure(OcrFailureReason::validationFailed, std::move(diagnostics));
        co_return InvoiceExtractionResult::succeeded(std::move(invoice), std::move(diagnostics));
    } catch (const std::exception& error) {
        failureText = QString::fromUtf8(error.what());
    } catch (...) {
        failureText = u"unknown error"_s;
    }
    // Both handlers meet here, and the reason is chosen from the message text: one that contains
    // "timeout" becomes the timeout reason, one with no known word becomes apiError.
    co_return InvoiceExtractionResult::failure(classifyOcrError(failureText));
}

} // namespace quorvane
