/*
 * Sends a document with its prompt to the Gemini service and brings back the text of the answer.
 * generate builds the JSON request, wraps it in a POST and gives it to a ServiceClient set up with
 * a deadline, a retry policy and a backoff; readAnswer unpacks the response. Failures become
 * Gemini errors whose kind, status or text decides whether another attempt is worthwhile, so the
 * wording of messages is part of the behaviour. The last failure stays in m_lastError, with the
 * API key masked, until the next generate starts.
 */
#include "extraction/api/GeminiOcrClient.h"

#include "core/backend/BackendErrors.h"
#include "core/backend/ServiceClient.h"
#include "core/runtime/EnvironmentSettings.h"
#include "core/runtime/Json.h"
#include "core/runtime/OwnerGone.h"

#include <QUrl>

#include <cmath>
#include <mutex>
#include <random>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// A 32768-token answer is some 130 kB of text; anything far beyond that is no answer of the model.
constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

// The empty text for other codes is a signal: isRetryableStatus takes a status with a message as
// one worth repeating, so adding a case here also changes the retries. geminiRetryPolicy names the
// same five codes in retryAfterStatuses.
QString messageOfStatus(int status)
{
    switch (status) {
    case 429:
        return u"Rate limited. Please try again later."_s;
    case 500:
        return u"Server error. Please try again."_s;
    case 502:
        return u"Bad gateway. Please try again."_s;
    case 503:
        return u"Service unavailable. Please try again."_s;
    case 504:
        return u"Gateway timeout. Please try again."_s;
    default:
        return {};
    }
}

bool isRetryableStatus(int status)
{
    return !messageOfStatus(status).isEmpty();
}

// What the transport said, named by its kind, so that the retry rule can read it.
std::exception_ptr transportError(std::exception_ptr cause)
{
    try {
        std::rethrow_exception(cause);
    } catch (const HttpClientException& error) {
        // The prefix matters to isRetryableGeminiError, which searches the text for "socket",
        // "connection" and "timeout". "SocketException" is therefore repeated, while
        // "RequestAborted" and "ClientException" are repeated only if the message after them holds
        // one of those words.
        const QString kind = error.kind() == HttpClientException::Kind::Socket ? u"SocketException"_s
            : error.kind() == HttpClientException::Kind::Aborted                ? u"RequestAborted"_s
                                                                                : u"ClientException"_s;
        return std::make_exception_ptr(GeminiAttemptError(kind + u": "_s + error.message()));
    } catch (const TlsException& error) {
        return std::make_exception_ptr(GeminiAttemptError(u"TlsException: "_s + error.message()));
    } catch (...) {
        return std::make_exception_ptr(GeminiAttemptError(geminiErrorText(std::current_exception())));
    }
}

GeminiReply readAnswer(const BackendResponse& response)
{
    // Only 200 is read as an answer. The five retryable codes become a GeminiHttpError, which is
    // judged by its status; any other code becomes a GeminiAttemptError with the body in its text.
    if (response.statusCode != 200) {
        const QString body = QString::fromUtf8(response.body);
        if (isRetryableStatus(response.statusCode))
            throw GeminiHttpError(response.statusCode, body);
        throw GeminiAttemptError(u"HTTP %1: %2"_s.arg(response.statusCode).arg(body));
    }
    try {
        const Json answer = parseJson(response.body);
        if (!answer.is_object())
            throw GeminiAttemptError(u"FormatException: the answer is not a JSON object"_s);
        // From here on a value of the wrong type is a "FormatException", while a missing, null or
        // empty one means the model sent no content. So {"candidates": 5} is malformed and
        // {"candidates": []} is merely without content.
        const Json* candidates = answer.contains("candidates") ? &answer.at("candidates") : nullptr;
        if (candidates && !candidates->is_null() && !candidates->is_array())
            throw GeminiAttemptError(u"FormatException: candidates is not a list"_s);
        if (!candidates || candidates->is_null() || candidates->empty())
            throw GeminiAttemptError(u"No valid content in Gemini response"_s);
        const Json& first = candidates->at(0);
        if (!first.is_object())
            throw GeminiAttemptError(u"FormatException: a candidate is not an object"_s);
        // value() falls back to null for a missing key, so absent and explicit null take the same
        // path.
        const Json content = first.value("content", Json());
        if (!content.is_null() && !content.is_object())
            throw GeminiAttemptError(u"FormatException: content is not an object"_s);
        const Json parts = content.is_object() ? content.value("parts", Json()) : Json();
        if (!parts.is_null() && !parts.is_array())
            throw GeminiAttemptError(u"FormatException: parts is not a list"_s);
        if (parts.is_null() || parts.empty())
            throw GeminiAttemptError(u"No valid content in Gemini response"_s);
        GeminiReply reply;
        const Json finish = first.value("finishReason", Json());
        if (finish.is_string())
            reply.finishReason = QString::fromStdString(finish.get<std::string>());
        else if (!finish.is_null())
            throw GeminiAttemptError(u"FormatException: finishReason is not a text"_s);
        // Only the first part of the first candidate is read; a part that is no object, or has no
        // text, hands null to jsonValueText.
        const Json& part = parts.at(0);
        const Json text = part.is_object() ? part.value("text", Json()) : Json();
        reply.text = jsonValueText(text);
        return reply;
    } catch (const Json::exception& error) {
        // Errors of the JSON library are renamed as well, so that they leave here as the same type
        // as the checks above.
        throw GeminiAttemptError(u"FormatException: "_s + QString::fromUtf8(error.what()));
    }
}

} // namespace

GeminiSettings GeminiSettings::fromEnvironment()
{
    GeminiSettings settings;
    // The host set by default stays when the variable gives no URL.
    if (std::optional<QUrl> host = environmentUrl("QUORVANE_GEMINI_HOST"))
        settings.host = *host;
    settings.trustedRootsPem = environmentPem("QUORVANE_GEMINI_ROOT_PEM");
    settings.apiKey = environmentText("QUORVANE_GEMINI_KEY");
    return settings;
}

GeminiHttpError::GeminiHttpError(int statusCode, QString body)
    : m_statusCode(statusCode), m_message(messageOfStatus(statusCode)), m_body(std::move(body)),
      m_retryable(isRetryableStatus(statusCode))
{
    // Codes without a message of their own show the body instead: 503 reads "GeminiHttpError(503):
    // Service unavailable. Please try again.", while 404 would read "GeminiHttpError(404): HTTP
    // 404: " and the body. m_what comes last because text() needs the finished message.
    if (m_message.isEmpty())
        m_message = u"HTTP %1: %2"_s.arg(statusCode).arg(m_body);
    m_what = text().toUtf8();
}

QString GeminiHttpError::text() const
{
    return u"GeminiHttpError(%1): %2"_s.arg(m_statusCode).arg(m_message);
}

GeminiAttemptError::GeminiAttemptError(QString text, Kind kind) : m_text(std::move(text)), m_kind(kind), m_what(m_text.toUtf8())
{
}

// Gives a number from 0 up to but not including 1. The generator is shared by the whole process
// and changes with each draw, so the lock must be held while drawing.
double processRandom()
{
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    static std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const std::lock_guard<std::mutex> held(lock);
    return uniform(generator);
}

// Puts the instruction, the prompt, the document and the generation settings into one request
// body. base64Data must already be encoded, since it is inserted as it stands; the prompt precedes
// the document in the same list of parts.
Json buildGeminiRequest(const QString& prompt, const QString& mimeType, const QByteArray& base64Data,
    int maxOutputTokens, const Json& responseSchema)
{
    Json request = Json::object();
    request["systemInstruction"] = Json{{"parts", Json::array({Json{{"text", kGeminiSystemInstruction}}})}};
    Json document = Json::object();
    document["mime_type"] = mimeType.toStdString();
    document["data"] = base64Data.toStdString();
    request["contents"] = Json::array(
        {Json{{"parts", Json::array({Json{{"text", prompt.toStdString()}}, Json{{"inline_data", document}}})}}});
    Json config = Json::object();
    // Temperature 0 asks for the least random choice of words, which suits reading values off a
    // page.
    config["temperature"] = 0.0;
    config["topP"] = 0.95;
    config["topK"] = 0;
    config["maxOutputTokens"] = maxOutputTokens;
    // The JSON type and the schema go together: they bind the answer to the shape that the readers
    // of the reply look for.
    config["responseMimeType"] = "application/json";
    config["responseSchema"] = responseSchema;
    request["generationConfig"] = config;
    Json safety = Json::array();
    for (const char* category : {"HARM_CATEGORY_HARASSMENT", "HARM_CATEGORY_HATE_SPEECH",
             "HARM_CATEGORY_SEXUALLY_EXPLICIT", "HARM_CATEGORY_DANGEROUS_CONTENT"}) {
        Json setting = Json::object();
        setting["category"] = category;
        setting["threshold"] = "BLOCK_NONE";
        safety.push_back(setting);
    }
    request["safetySettings"] = safety;
    return request;
}

ServiceRetryPolicy geminiRetryPolicy()
{
    ServiceRetryPolicy policy;
    // Four attempts leave three waits between them, of about 1, 2 and 4 seconds before jitter.
    policy.attempts = 4;
    policy.firstDelay = std::chrono::milliseconds(1000);
    policy.factor = 2.0;
    policy.maxDelay = std::chrono::milliseconds(30000);
    policy.jitter = 0.25;
    policy.retryAfterStatuses = {429, 500, 502, 503, 504};
    policy.maxRetryAfter = policy.maxDelay;
    return policy;
}

// Gives the wait after the failed attempt of that number, counted from 1. After the third, 1000 ms
// grows to 1000 * 2 * 2 = 4000; a jitter of 0.25 moves it by up to 1000 either way, so the wait
// lies between 3000 and 5000 ms.
std::chrono::milliseconds geminiRetryDelay(int failedAttempt, const ServiceRetryPolicy& policy, const RandomSource& random)
{
    const double grown = std::pow(policy.factor, failedAttempt - 1) * double(policy.firstDelay.count());
    // The limit applies before the jitter: a sixth failure would grow to 32000, is cut to 30000,
    // and may still end near 37500.
    const auto base = qint64(std::min(grown, double(policy.maxDelay.count())));
    qint64 jitter = 0;
    if (policy.jitter > 0) {
        const double r = random ? random() : processRandom();
        // 2r - 1 turns a draw from 0 to 1 into a factor from -1 to 1, so r = 0.5 leaves the base
        // unchanged.
        jitter = qint64(std::trunc(double(base) * policy.jitter * (2.0 * r - 1.0)));
    }
    // A policy with a jitter above 1 could push the sum below zero, which is no wait.
    return std::chrono::milliseconds(std::max<qint64>(0, base + jitter));
}

QString geminiErrorText(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const GeminiHttpError& failure) {
        return failure.text();
    } catch (const GeminiAttemptError& failure) {
        return failure.text();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// Decides in three steps: an HTTP error by its status alone, a timeout always yes, and everything
// else by words in its text. The error must not be null, because std::rethrow_exception needs an
// exception to throw.
bool isRetryableGeminiError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GeminiHttpError& failure) {
        return failure.retryable();
    } catch (const GeminiAttemptError& failure) {
        if (failure.kind() == GeminiAttemptError::Kind::timeout)
            return true;
    } catch (...) {
    }
    // Attempt errors of another kind and foreign exceptions arrive here after the handlers above.
    // Lower case lets "SocketException" match "socket".
    const QString text = geminiErrorText(error).toLower();
    return text.contains(u"socket"_s) || text.contains(u"connection"_s) || text.contains(u"timeout"_s);
}

QString redactApiKey(QString text, const QString& apiKey)
{
    // Replacing an empty text would insert the marker between all characters, so without a key the
    // text stays as it is.
    if (apiKey.isEmpty())
        return text;
    static const QString redacted = u"[redacted]"_s;
    text.replace(apiKey, redacted);
    // A key can also appear as it is written in a URL: "a+b" becomes "a%2Bb", which the first
    // replacement would not find.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
    if (encoded != apiKey)
        text.replace(encoded, redacted);
    return text;
}

GeminiOcrClient::GeminiOcrClient(GeminiSettings settings, Clock& clock, RandomSource random)
    : m_settings(std::move(settings))
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = m_settings.host;
    endpoint.trustedRootsPem = m_settings.trustedRootsPem;
    endpoint.deadline = m_settings.attemptLimit;
    endpoint.retry = geminiRetryPolicy();
    endpoint.followRedirects = false;
    ServiceClientOptions options;
    options.errors.deadline = [](std::chrono::milliseconds limit) {
        // Both halves are used: the kind makes isRetryableGeminiError repeat the attempt, and the
        // word "timeout" in the text lets classifyOcrError name the final failure.
        return std::make_exception_ptr(GeminiAttemptError(
            u"TimeoutException: Gemini request timeout after %1 ms"_s.arg(limit.count()), GeminiAttemptError::Kind::timeout));
    };
    options.errors.transport = transportError;
    // The rule reads the attempt's error as the call would end with it, its transport failure
    // already named by its kind.
    options.errors.retryable = [](const ServiceFailure& failure) { return isRetryableGeminiError(failure.error); };
    // An empty source draws from processRandom() in geminiRetryDelay.
    options.random = std::move(random);
    options.backoff = geminiRetryDelay;
    m_service = std::make_unique<ServiceClient>(std::move(endpoint), clock, std::move(options));
}

GeminiOcrClient::~GeminiOcrClient() = default;

ServiceCall GeminiOcrClient::generateCall(const Json& request) const
{
    ServiceCall call;
    call.method = "POST";
    call.url = m_service->endpoint().url(QString::fromLatin1(kGeminiGeneratePath));
    // generateContent only reads: the same request may go again.
    call.idempotent = true;
    call.setHeader("Content-Type", "application/json");
    // The key travels in a header, so the URL does not contain it.
    call.setHeader("x-goog-api-key", m_settings.apiKey.toUtf8());
    call.body = dumpJson(request);
    call.maxBodyBytes = kMaxAnswerBytes;
    return call;
}

QCoro::Task<std::optional<GeminiCallResult>> GeminiOcrClient::generate(QByteArray document, QString prompt,
    int maxOutputTokens, QString mimeType, Json responseSchema)
{
    // Cleared before anything else, so lastError() after this call cannot show the failure of an
    // earlier one. Calls running at once on the same client would overwrite each other's text.
    m_lastError.reset();
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    ServiceCall call =
        generateCall(buildGeminiRequest(prompt, mimeType, document.toBase64(), maxOutputTokens, responseSchema));
    auto calling = m_service->callReported(std::move(call), readAnswer, alive);
    ServiceCallReport<GeminiReply> outcome = co_await std::move(calling);
    // m_lastError and m_settings below belong to the client, so they may be touched only if it
    // survived the wait.
    if (!alive)
        throw OwnerGoneError();
    if (!outcome.value) {
        // Stands when the report holds neither a value nor an error, so that a failed call does
        // not end without a reason.
        QString reason = u"Gemini returned no OCR data"_s;
        if (outcome.error)
            reason = geminiErrorText(outcome.error);
        // The text can include a response body, and nothing rules out that it repeats the key; it
        // is masked before it is stored.
        m_lastError = redactApiKey(reason, m_settings.apiKey);
        co_return std::nullopt;
    }
    co_return GeminiCallResult{outcome.value->text, outcome.value->finishReason, outcome.attempts, outcome.elapsed};
}

OcrDiagnostics callDiagnostics(const GeminiCallResult& call, QStringList warnings, QStringList unreadable)
{
    OcrDiagnostics diagnostics;
    diagnostics.attempts = call.attempts;
    diagnostics.duration = call.duration;
    diagnostics.finishReason = call.finishReason;
    diagnostics.warnings = std::move(warnings);
    diagnostics.unreadableFields = std::move(unreadable);
    return diagnostics;
}

} // namespace quorvane
