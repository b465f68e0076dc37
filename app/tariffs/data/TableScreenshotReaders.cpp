/*
 * Sends a screenshot of an order table to the hosted model and turns its JSON reply into source
 * rows. Both readers go through one request helper, which checks the image type, the completeness
 * of the reply and its outer shape; the shipper's own reply reader then checks the content. The
 * Austroterm path also tests the image's pixels and may widen the reply's single annotation before
 * that last step.
 */
#include "tariffs/data/TableScreenshotReaders.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "tariffs/logic/TableScreenshots.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace quorvane {

const Provider<GeminiSettings> orderTableModelSettingsProvider{
    "orderTableModelSettings", ProviderScope::app, [](Ref&) { return GeminiSettings::fromEnvironment(); }};

namespace {

// `failed` and `invalid` are read after the wait, so they must point to text that outlives it, as
// the literals of both readers do.
QCoro::Task<Json> askModel(GeminiOcrClient& model, QByteArray image, const char* prompt, int tokens, Json schema,
    const char* failed, const char* invalid)
{
    // Determined before the bytes are moved into the request; an image without a known type never
    // reaches the model.
    const QByteArray mime = screenshotMimeType(image);
    if (mime.isEmpty())
        throw FormatError(QStringLiteral("screenshot-required"));
    auto generating = model.generate(std::move(image), QString::fromUtf8(prompt), tokens, QString::fromLatin1(mime),
        std::move(schema));
    const std::optional<GeminiCallResult> result = co_await std::move(generating);
    // A reply cut off at the output limit is refused even if its text would parse, since rows
    // could be missing.
    if (!result || result->finishReason == u"MAX_TOKENS")
        throw FormatError(QString::fromLatin1(failed));
    Json reply = parseJsonOrDiscarded(result->text.toUtf8());
    if (!reply.is_object())
        throw FormatError(QString::fromLatin1(invalid));
    co_return reply;
}

} // namespace

QCoro::Task<QList<AustrotermSourceRow>> readAustrotermScreenshot(GeminiOcrClient& model, QByteArray image)
{
    // The image is copied here, not moved, because the pixel test below still needs it.
    auto asking = askModel(model, image, kAustrotermScreenshotPrompt, kAustrotermScreenshotTokens,
        austrotermReplySchema(), "email-extraction-failed", "invalid-email-response");
    Json reply = co_await std::move(asking);
    const auto annotations = reply.find("annotations");
    const auto rows = reply.find("rows");
    if (annotations != reply.end() && annotations->is_array() && annotations->size() == 1
        && annotations->front().is_object() && rows != reply.end() && rows->is_array() && rows->size() > 1) {
        // The pixel test runs off the interface thread on its own copy of the bytes.
        QFuture<bool> testing = QtConcurrent::run([bytes = image] { return rightColumnIsOneCell(bytes); });
        const bool wholeHeight = co_await std::move(testing);
        if (wholeHeight) {
            Json& only = (*annotations).front();
            // Rows count from 1 and the last is included: with 7 rows the annotation covers 1 to
            // 7.
            only["firstSourceRow"] = 1;
            only["lastSourceRow"] = rows->size();
        }
    }
    co_return readAustrotermModelReply(reply);
}

QCoro::Task<QList<BaumitSourceRow>> readBaumitScreenshot(GeminiOcrClient& model, QByteArray image)
{
    auto asking = askModel(model, std::move(image), kBaumitScreenshotPrompt, kBaumitScreenshotTokens,
        baumitRowsResponseSchema(), "screenshot-extraction-failed", "invalid-ocr-table");
    const Json reply = co_await std::move(asking);
    co_return readBaumitRowsFromModelReply(reply);
}

} // namespace quorvane
