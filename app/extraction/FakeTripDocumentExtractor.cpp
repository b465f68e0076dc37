/*
 * Answers trip extractions from a queue of prepared results, without reading the document. Each
 * call to extract records its bytes and type, then takes the next queued answer if there is one.
 * Once the queue is empty the last answer taken is repeated, and before any was taken the sample
 * order is given.
 */
#include "extraction/api/FakeTripDocumentExtractor.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace quorvane {

TripExtractionResult FakeTripDocumentExtractor::answer(TripOcrData order, QStringList warnings)
{
    OcrDiagnostics diagnostics;
    diagnostics.warnings = std::move(warnings);
    return TripExtractionResult::succeeded(std::move(order), std::move(diagnostics));
}

TripExtractionResult FakeTripDocumentExtractor::failure(OcrFailureReason reason)
{
    return TripExtractionResult::failure(reason);
}

TripExtractionResult FakeTripDocumentExtractor::sampleAnswer()
{
    TripOcrData order;
    order.tripNumber = u"FAKE-ORDER-1"_s;
    order.supplierIssuerParty = TripOcrParty{.name = u"Sample Logistics Ltd"_s, .email = u"orders@sample.invalid"_s};
    order.vehicle = TripOcrVehicle{.plateNumber = u"CA1234AB"_s};
    order.pricing.currency = u"EUR"_s;
    order.pricing.totalAmount = 850;
    order.orderMode = TripOcrOrderMode::carrier;
    order.activities = {
        TripOcrActivity{.type = ActivityType::loading, .address = u"42.6977, 23.3219"_s,
            .dateTime = Instant::fromDateTime(QDateTime(QDate(2026, 12, 21), QTime(8, 0), Qt::UTC))},
        TripOcrActivity{.type = ActivityType::unloading, .address = u"43.2141, 27.9147"_s,
            .dateTime = Instant::fromDateTime(QDateTime(QDate(2026, 12, 21), QTime(16, 0), Qt::UTC))},
    };
    return answer(std::move(order));
}

QCoro::Task<TripExtractionResult> FakeTripDocumentExtractor::extract(QByteArray bytes, QString mimeType)
{
    m_requests.append(Request{std::move(bytes), std::move(mimeType)});
    // With A and B queued, four calls get A, B, B, B, because m_last keeps the answer last taken.
    // sampleAnswer shows only while m_last is still empty.
    if (!m_answers.isEmpty())
        m_last = m_answers.takeFirst();
    co_return m_last.value_or(sampleAnswer());
}

} // namespace quorvane
