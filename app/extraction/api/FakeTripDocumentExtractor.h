#pragma once

// An in-process stand-in for the reading of work orders: canned answers in order (the last one
// given repeats once the queue is empty; before any, a readable sample work order), each document
// it was asked recorded. Used by tests and by local runs without the hosted model.

#include "extraction/api/TripDocumentExtractor.h"

#include <QList>

#include <optional>

namespace quorvane {

class FakeTripDocumentExtractor final : public TripDocumentExtractor {
public:
    struct Request {
        QByteArray bytes;
        QString mimeType;
    };

    static TripExtractionResult answer(TripOcrData order, QStringList warnings = {});
    static TripExtractionResult failure(OcrFailureReason reason);
    // The work order "FAKE-ORDER-1": one loading and one unloading, a truck and a price.
    static TripExtractionResult sampleAnswer();

    void queue(TripExtractionResult answer) { m_answers.append(std::move(answer)); }
    const QList<Request>& requests() const { return m_requests; }

    QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) override;

private:
    QList<TripExtractionResult> m_answers;
    std::optional<TripExtractionResult> m_last;
    QList<Request> m_requests;
};

} // namespace quorvane
