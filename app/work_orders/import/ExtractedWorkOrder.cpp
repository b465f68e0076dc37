#include "work_orders/import/ExtractedWorkOrder.h"
#include "core/runtime/EnvironmentSettings.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace quorvane {

const Provider<std::shared_ptr<TripDocumentExtractor>> tripDocumentExtractorProvider{"tripDocumentExtractor",
    ProviderScope::account, [](Ref& ref) {
        // Local runs without the hosted service read documents with the in-process stand-in.
        if (documentExtractionStandInAsked())
            return std::shared_ptr<TripDocumentExtractor>(std::make_shared<FakeTripDocumentExtractor>());
        // With the installation's key the hosted model reads the documents; without, none is offered.
        if (std::shared_ptr<TripOcrExtractor> reader = ref.read(tripOcrExtractorProvider))
            return std::shared_ptr<TripDocumentExtractor>(std::make_shared<HostedTripDocumentExtractor>(std::move(reader)));
        return std::shared_ptr<TripDocumentExtractor>();
    }};

// Reads back the text that extractedWorkOrderFrom stores through enumName. The match is exact and
// case-sensitive, so "Carrier", an empty text or any other word gives unknown.
TripOcrOrderMode ExtractedWorkOrder::mode() const
{
    if (orderMode == u"carrier"_s)
        return TripOcrOrderMode::carrier;
    if (orderMode == u"forwarder"_s)
        return TripOcrOrderMode::forwarder;
    return TripOcrOrderMode::unknown;
}

// Keeps the trimmed text as additional info: "  20 pallets " becomes "20 pallets", while an absent
// or blank text gives no goods at all. Each call makes a new id, so converting the same cargo
// twice yields two separate goods.
std::optional<Goods> goodsFromExtractedCargo(const std::optional<QString>& cargo)
{
    const QString text = cargo.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    Goods goods;
    goods.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    goods.additionalInfo = text;
    return goods;
}

// Keeps the order of the issues and any repeated codes. With blocking issues missing-loading and
// missing-unloading and a single loading stop, only missing-unloading is returned. A blocking
// issue with another code stays open whatever the stops are.
QStringList openTripImportIssueCodes(const QList<TripImportIssue>& issues, const QList<std::optional<ActivityType>>& stopKinds)
{
    // The kind is wrapped in an optional to match the list's elements; a stop without a kind
    // equals neither loading nor unloading and so settles nothing.
    const auto has = [&](ActivityType kind) { return stopKinds.contains(std::optional<ActivityType>(kind)); };
    QStringList open;
    for (const TripImportIssue& issue : issues) {
        if (!issue.blocksSave)
            continue;
        if (issue.code == u"missing-loading" && has(ActivityType::loading))
            continue;
        if (issue.code == u"missing-unloading" && has(ActivityType::unloading))
            continue;
        open.append(issue.code);
    }
    return open;
}

// A section the document lacks leaves its fields as ExtractedWorkOrder initialises them. Stops
// keep their order, including those that failed to parse.
ExtractedWorkOrder extractedWorkOrderFrom(const TripOcrData& data, const QStringList& warnings)
{
    ExtractedWorkOrder order;
    order.workOrderNumber = data.tripNumber;
    if (const std::optional<TripOcrParty>& party = data.supplierIssuerParty) {
        order.counterparty = ExtractedParty{party->name, party->contactPerson, party->email, party->phone, party->address};
    }
    if (const std::optional<TripOcrParty>& party = data.shipperRecipientParty)
        order.recipient = ExtractedParty{party->name, party->contactPerson, party->email, party->phone, party->address};
    if (data.paymentTerms)
        order.paymentTermDays = data.paymentTerms->days;
    if (data.vehicle)
        order.vehiclePlate = data.vehicle->plateNumber;
    if (data.trailer)
        order.trailerPlate = data.trailer->plateNumber;
    if (data.driver) {
        order.driverName = data.driver->name;
        order.driverPhone = data.driver->phone;
    }
    if (data.goods)
        order.cargoDescription = data.goods->description;
    for (const TripOcrActivity& stop : data.activities) {
        ExtractedActivity activity;
        activity.type = enumName(stop.type);
        activity.address = stop.address;
        activity.companyName = stop.companyName;
        activity.reference = stop.reference;
        activity.dateTime = stop.dateTime;
        activity.timeType = enumName(stop.timeType);
        activity.endDateTime = stop.slotEndTime;
        activity.comment = stop.comment;
        // The failed stop is carried along with its mark instead of being dropped, so the reader
        // of the order can still see it.
        activity.notParsed = stop.parseFailed;
        order.activities.append(std::move(activity));
    }
    order.totalAmount = data.pricing.totalAmount;
    order.currency = data.pricing.currency;
    order.additionalComments = data.additionalComments;
    // This text must stay in step with the words compared in mode(), or the order falls back to
    // unknown there.
    order.orderMode = enumName(data.orderMode);
    order.reviewWarnings = warnings;
    return order;
}

HostedTripDocumentExtractor::HostedTripDocumentExtractor(std::shared_ptr<TripOcrExtractor> reader)
    : m_reader(std::move(reader))
{
}

PreparedOcrDocument HostedTripDocumentExtractor::prepare(QByteArray bytes, QString name)
{
    return m_checks.prepare(std::move(bytes), std::move(name));
}

QCoro::Task<TripDocumentExtraction> HostedTripDocumentExtractor::extract(PreparedOcrDocument document)
{
    // The local copy keeps the reader alive in the coroutine while the read is pending, even if
    // this extractor is destroyed meanwhile. Nothing after the wait touches a member.
    const std::shared_ptr<TripOcrExtractor> reader = m_reader;
    QCoro::Task<TripExtractionResult> reading = reader->extract(std::move(document.originalBytes), std::move(document.mimeType));
    const TripExtractionResult result = co_await std::move(reading);
    TripDocumentExtraction answer;
    // Copied before the outcome is known, so a failed answer also carries the exact reason beside
    // its broader failure kind.
    answer.reason = result.reason;
    // Success alone is not enough: a result marked successful but without data goes on to the
    // switch, and with no reason given it ends as generic.
    if (result.success && result.data) {
        answer.failure = TripDocumentExtraction::Failure::none;
        answer.data = *result.data;
        answer.warnings = result.diagnostics.warnings;
        co_return answer;
    }
    switch (result.reason.value_or(OcrFailureReason::unknown)) {
    case OcrFailureReason::jsonParseFailed:
        answer.failure = TripDocumentExtraction::Failure::parse;
        break;
    case OcrFailureReason::validationFailed:
        answer.failure = TripDocumentExtraction::Failure::validation;
        break;
    // Both share one failure kind; the reason copied above is what still tells a used-up quota
    // from a timeout.
    case OcrFailureReason::quotaExceeded:
    case OcrFailureReason::timeout:
        answer.failure = TripDocumentExtraction::Failure::ownMessage;
        break;
    default:
        answer.failure = TripDocumentExtraction::Failure::generic;
        break;
    }
    co_return answer;
}

TripDocumentExtraction FakeTripDocumentExtractor::answer(TripOcrData order)
{
    TripDocumentExtraction result;
    result.failure = TripDocumentExtraction::Failure::none;
    result.data = std::move(order);
    return result;
}

// A complete carrier order with a loading at 8:00 and an unloading at 16:00 UTC on the same day,
// used when no answer was queued.
TripDocumentExtraction FakeTripDocumentExtractor::sampleAnswer()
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

PreparedOcrDocument FakeTripDocumentExtractor::prepare(QByteArray bytes, QString name)
{
    return m_checks.prepare(std::move(bytes), std::move(name));
}

// Records every document it is given, then answers from the queue, repeating the last answer once
// the queue is empty. With A and B queued, three calls give A, B and B; with nothing ever queued,
// each call gives the sample.
QCoro::Task<TripDocumentExtraction> FakeTripDocumentExtractor::extract(PreparedOcrDocument document)
{
    m_requests.append(document);
    if (!m_answers.isEmpty())
        m_last = m_answers.takeFirst();
    co_return m_last.value_or(sampleAnswer());
}

} // namespace quorvane
