/*
 * Plays the hosted model: one POST route passes each request to the shared state, which records
 * it, checks its key and layout, and then picks an answer. Scripted failures go first, then queued
 * answers, then a fixture chosen by the response schema. A request refused for its key or layout
 * uses up neither queue, so a script stays in step with the well-formed requests. Tests fill the
 * queues beforehand and read the recorded requests afterwards.
 */
#include "testing/fakes/GeminiFake.h"

#include <QFile>

namespace quorvane::testing {

namespace {

// Wraps the text as the single part of a single candidate. With withoutText the part is an empty
// object, so a client meets a candidate that has a part but no text.
HttpAnswer modelAnswer(const GeminiFake::Answer& answer)
{
    Json part = Json::object();
    if (!answer.withoutText)
        part["text"] = answer.text.toStdString();
    Json candidate = Json::object();
    candidate["content"] = Json{{"parts", Json::array({part})}, {"role", "model"}};
    candidate["finishReason"] = answer.finishReason.toStdString();
    return HttpAnswer::json(Json{{"candidates", Json::array({candidate})}, {"modelVersion", "gemini-2.5-flash-lite"}});
}

// The status goes both into the error body and onto the HTTP answer, so the two cannot disagree.
HttpAnswer googleError(int status, const std::string& state, const std::string& message)
{
    return HttpAnswer::json(Json{{"error", {{"code", status}, {"message", message}, {"status", state}}}}, status);
}

// What is wrong with the request's layout; empty when nothing is.
QString layoutFault(const Json& body)
{
    if (!body.is_object())
        return QStringLiteral("the body is not an object");
    // The keys are compared as a list in iteration order, so a missing, extra or reordered key is
    // a fault. Passing this check also guarantees that the lookups by key below find their
    // entries, which a const Json needs.
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    if (keys != std::vector<std::string>{"systemInstruction", "contents", "generationConfig", "safetySettings"})
        return QStringLiteral("the keys are not systemInstruction, contents, generationConfig, safetySettings");
    const Json& contents = body["contents"];
    if (!contents.is_array() || contents.size() != 1 || !contents[0].contains("parts"))
        return QStringLiteral("contents is not one entry with parts");
    // The order counts as well: the prompt has to be part 0 and the document part 1.
    const Json& parts = contents[0]["parts"];
    if (!parts.is_array() || parts.size() != 2 || !parts[0].contains("text") || !parts[1].contains("inline_data"))
        return QStringLiteral("parts are not the prompt then the document");
    const Json& data = parts[1]["inline_data"];
    if (!data.contains("mime_type") || !data.contains("data") || !data["data"].is_string())
        return QStringLiteral("inline_data has no mime_type and data");
    // Decoding is lenient, so the bytes are encoded again and compared. "TQ" decodes to "M", which
    // encodes to "TQ==", so the unpadded text is refused.
    const QByteArray base64 = QByteArray::fromStdString(data["data"].get<std::string>());
    if (base64.contains('\n') || QByteArray::fromBase64(base64).toBase64() != base64)
        return QStringLiteral("the document is not one line of padded base64");
    const Json& config = body["generationConfig"];
    if (!config.contains("maxOutputTokens") || config.value("responseMimeType", "") != "application/json"
        || !config.contains("responseSchema"))
        return QStringLiteral("generationConfig lacks the token limit, the JSON type or the schema");
    if (!body["safetySettings"].is_array() || body["safetySettings"].size() != 4)
        return QStringLiteral("there are not four safety settings");
    return {};
}

// Call this and the two schema tests below only after layoutFault() has passed, since they look up
// generationConfig and responseSchema without checking that they exist.
bool isInvoiceSchema(const Json& body)
{
    const Json& schema = body["generationConfig"]["responseSchema"];
    return schema.is_object() && schema.contains("properties") && schema["properties"].contains("sellerName");
}

bool isWorkOrderSchema(const Json& body)
{
    const Json& schema = body["generationConfig"]["responseSchema"];
    return schema.is_object() && schema.contains("properties") && schema["properties"].contains("supplierIssuerParty");
}

// The order-table schemas of the tariff imports: an Austroterm table has note annotations, a
// Baumit list transport groups.
QString orderTableFixture(const Json& body)
{
    const Json& schema = body["generationConfig"]["responseSchema"];
    if (!schema.is_object() || !schema.contains("properties"))
        return {};
    // The annotations are tested first, so a schema that has both marks counts as the Austroterm
    // one. An empty result sends answer() on to its other schema tests.
    const Json& properties = schema["properties"];
    if (properties.contains("annotations"))
        return QStringLiteral("austroterm-table.json");
    if (properties.contains("rows") && properties["rows"].contains("items")
        && properties["rows"]["items"]["properties"].contains("transportGroup"))
        return QStringLiteral("baumit-table.json");
    return {};
}

} // namespace

// Shared by the fake and its route. Each failure is stored with the number of requests it still
// has to spoil, and both queues are served from the front.
struct GeminiFake::State {
    QList<std::pair<Failure, int>> failures;
    QList<Answer> answers;
    QList<HttpRequest> requests;
    std::chrono::milliseconds stallDelay{std::chrono::hours(1)};

    // Builds the answer only; the counting down is done in answer().
    HttpAnswer failureAnswer(Failure failure) const
    {
        switch (failure) {
        case Failure::status429:
            return googleError(429, "RESOURCE_EXHAUSTED", "Resource has been exhausted (e.g. check quota).");
        case Failure::status429AskingFiveSeconds:
            return googleError(429, "RESOURCE_EXHAUSTED", "Resource has been exhausted (e.g. check quota).").withHeader("Retry-After", "5");
        case Failure::status429AskingAMinute:
            return googleError(429, "RESOURCE_EXHAUSTED", "Resource has been exhausted (e.g. check quota).").withHeader("Retry-After", "60");
        case Failure::status500:
            return googleError(500, "INTERNAL", "An internal error has occurred.");
        case Failure::status500AskingAMinute:
            return googleError(500, "INTERNAL", "An internal error has occurred.").withHeader("Retry-After", "60");
        case Failure::status502:
            return HttpAnswer::text("<html><body>502 Bad Gateway</body></html>", 502, "text/html");
        case Failure::status503:
            return googleError(503, "UNAVAILABLE", "The model is overloaded. Please try again later.");
        case Failure::status503AskingFiveSeconds:
            return googleError(503, "UNAVAILABLE", "The model is overloaded. Please try again later.").withHeader("Retry-After", "5");
        case Failure::status504:
            return googleError(504, "DEADLINE_EXCEEDED", "Deadline expired before operation could complete.");
        case Failure::badRequestEchoingKey:
            // The key appears both as it is and percent-encoded. The two differ because the key
            // contains "+" and "/", so a client that hides the key in its messages has to deal
            // with both spellings.
            return googleError(400, "INVALID_ARGUMENT",
                std::string("API key ") + kKey + " (" + QUrl::toPercentEncoding(QString::fromLatin1(kKey)).toStdString()
                    + ") is not allowed for this request.");
        case Failure::noCandidates:
            return HttpAnswer::json(Json{{"promptFeedback", {{"blockReason", "OTHER"}}}});
        case Failure::emptyParts:
            return HttpAnswer::json(Json{{"candidates", Json::array({Json{{"content", {{"parts", Json::array()}}},
                {"finishReason", "STOP"}}})}});
        case Failure::notJson:
            return HttpAnswer::text("<html>upstream error</html>", 200, "text/html");
        case Failure::stall:
            // The late answer is a well-formed one, so a client fails here only through its own
            // time limit.
            return modelAnswer(Answer{QStringLiteral("{}")}).after(stallDelay);
        case Failure::connectionReset:
            return HttpAnswer::closeConnection();
        }
        // Reached only for a value outside the enumeration, as each listed failure returns above.
        return HttpAnswer::empty(500);
    }

    HttpAnswer answer(const HttpRequest& request)
    {
        // Only the copy is redacted; the key check below still needs the original header.
        // Recording comes before the checks, so refused requests show up in requests() too.
        HttpRequest recorded = request;
        for (auto& header : recorded.headers) {
            if (header.first.compare("x-goog-api-key", Qt::CaseInsensitive) == 0)
                header.second = "[redacted]";
        }
        requests.append(recorded);
        if (request.header("x-goog-api-key") != kKey)
            return googleError(400, "INVALID_ARGUMENT", "API key not valid. Please pass a valid API key.");
        Json body = parseJsonOrDiscarded(request.body);
        if (const QString fault = layoutFault(body); !fault.isEmpty())
            return googleError(400, "INVALID_ARGUMENT", ("Invalid request layout: " + fault).toStdString());
        if (!failures.isEmpty()) {
            const Failure failure = failures.first().first;
            // With times = 2 the count goes to 1 and the entry stays, then to 0 and it is removed.
            // The removal comes after the failure has been copied out.
            if (--failures.first().second <= 0)
                failures.removeFirst();
            return failureAnswer(failure);
        }
        // A queued answer is used once and regardless of the request's schema.
        if (!answers.isEmpty())
            return modelAnswer(answers.takeFirst());
        if (const QString table = orderTableFixture(body); !table.isEmpty())
            return modelAnswer(Answer{fixture(table)});
        if (isInvoiceSchema(body))
            return modelAnswer(Answer{fixture(QStringLiteral("invoice-outgoing.json"))});
        // Anything that is not a known schema ends here, so a new schema gets the sample order
        // until it has a test of its own.
        return modelAnswer(Answer{fixture(isWorkOrderSchema(body) ? QStringLiteral("trip-english.json")
                                                                   : QStringLiteral("order-english.json"))});
    }
};

GeminiFake::GeminiFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    // The route shares ownership of the state, so it can still answer once the fake object is
    // gone.
    server.onRequest("POST", QString::fromLatin1(kPath),
        [state = m_state](const HttpRequest& request) { return state->answer(request); });
}

GeminiFake::~GeminiFake() = default;

// Throws for an unknown name. From queueFixture() that reaches the test at once; for a default
// answer it is thrown while the request is being handled.
QString GeminiFake::fixture(const QString& name)
{
    QFile file(QStringLiteral(":/fakes/gemini/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no Gemini fixture " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

// Failures line up: failNext(status503, 2) followed by failNext(stall) gives two 503 answers, then
// a stall. Queued answers wait until these are used up.
void GeminiFake::failNext(Failure failure, int times)
{
    m_state->failures.append({failure, times});
}

void GeminiFake::queue(Answer answer)
{
    m_state->answers.append(std::move(answer));
}

void GeminiFake::queueFixture(const QString& name, const QString& finishReason)
{
    queue(Answer{fixture(name), finishReason});
}

void GeminiFake::setStallDelay(std::chrono::milliseconds delay)
{
    m_state->stallDelay = delay;
}

// Clears both scripts and the record but keeps the stall delay, which has to be set back
// separately.
void GeminiFake::reset()
{
    m_state->failures.clear();
    m_state->answers.clear();
    m_state->requests.clear();
}

// The reference is to the live list: later requests extend it and reset() empties it, so copy it
// to keep a snapshot.
const QList<HttpRequest>& GeminiFake::requests() const
{
    return m_state->requests;
}

} // namespace quorvane::testing
