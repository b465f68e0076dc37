#pragma once

#include "testing/FakeHttpServer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace quorvane::testing {

// The hosted model's generateContent: POST /v1beta/models/gemini-2.5-flash-lite:generateContent
// with the x-goog-api-key header. It checks the key (400 without the right one) and the request
// layout (400 "Invalid request layout: ..." naming what is wrong), and answers the model text of
// the next queued answer, else the default answer of the request's schema (an invoice schema gets
// the sample outgoing invoice, a work-order schema the English transport order, an Austroterm or
// Baumit order-table schema its sample table, any other the sample order). Answer texts come from
// the fixture files under gemini/ (fixture()).
//
// On demand, before the answers: a status 429, 500, 502, 503 or 504 n times, a 400 whose body
// echoes the key, a 200 without candidates or with empty parts, a body that is not JSON, a stall
// past any attempt limit, or the connection closed without an answer.
//
// Every request is recorded with the key replaced by "[redacted]".
class GeminiFake {
public:
    static constexpr char kPath[] = "/v1beta/models/gemini-2.5-flash-lite:generateContent";
    // The fake's own key, of the service's 39 characters.
    static constexpr char kKey[] = "AIzaSyFAKE-quorvane+key/0123456789abcde";

    enum class Failure {
        status429,
        status429AskingFiveSeconds, // with Retry-After: 5
        status429AskingAMinute,     // with Retry-After: 60
        status500,
        status500AskingAMinute,     // with Retry-After: 60
        status502,
        status503,
        status503AskingFiveSeconds, // with Retry-After: 5
        status504,
        badRequestEchoingKey,
        noCandidates,
        emptyParts,
        notJson,
        stall,
        connectionReset,
    };

    struct Answer {
        QString text;
        QString finishReason = QStringLiteral("STOP");
        // When set, the text's "text" key is left out of the part.
        bool withoutText = false;
    };

    explicit GeminiFake(FakeHttpServer& server);
    ~GeminiFake();
    GeminiFake(const GeminiFake&) = delete;
    GeminiFake& operator=(const GeminiFake&) = delete;

    // The text of a fixture file in gemini/ ("invoice-outgoing.json").
    static QString fixture(const QString& name);

    // The next `times` requests fail so.
    void failNext(Failure failure, int times = 1);
    void queue(Answer answer);
    void queueFixture(const QString& name, const QString& finishReason = QStringLiteral("STOP"));
    void setStallDelay(std::chrono::milliseconds delay);
    void reset();

    // Every request received, its key redacted.
    const QList<HttpRequest>& requests() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
