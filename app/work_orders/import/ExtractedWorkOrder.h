#pragma once

// The work order the document extraction read from a transport order (a PDF, a photo, a scan),
// as the imports use it, and the account's extractor. Everything in it is as read: any field may
// be missing, and nothing in it is trusted before the import checked it.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "extraction/api/TripOcrExtractor.h"
#include "work_orders/documents/TripDocumentsPanel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvane {

struct ExtractedParty {
    QUORVANE_RECORD(ExtractedParty,
        (std::optional<QString>) name,
        (std::optional<QString>) contactPerson,
        (std::optional<QString>) email,
        (std::optional<QString>) phone,
        (std::optional<QString>) address)
};

struct ExtractedActivity {
    QUORVANE_RECORD(ExtractedActivity,
        // "loading", "unloading", "midpoint" or "custom".
        (std::optional<QString>) type,
        (std::optional<QString>) address,
        (std::optional<QString>) companyName,
        (std::optional<QString>) reference,
        (std::optional<Instant>) dateTime,
        // "fixed", "slot", "none" or "deadline".
        (std::optional<QString>) timeType,
        (std::optional<Instant>) endDateTime,
        (std::optional<QString>) comment,
        (bool) notParsed)

    static constexpr std::array jsonDefaultedFields{std::string_view("notParsed")};
    static ExtractedActivity jsonDefaults() { return {}; }
};

struct ExtractedWorkOrder {
    QUORVANE_RECORD(ExtractedWorkOrder,
        (std::optional<QString>) workOrderNumber,
        (std::optional<ExtractedParty>) counterparty,
        // The party the goods go to: the customer of a forwarded order.
        (std::optional<ExtractedParty>) recipient,
        (std::optional<qint64>) paymentTermDays,
        (std::optional<QString>) vehiclePlate,
        (std::optional<QString>) trailerPlate,
        (std::optional<QString>) driverName,
        (std::optional<QString>) driverPhone,
        (std::optional<QString>) cargoDescription,
        (QList<ExtractedActivity>) activities,
        (std::optional<double>) totalAmount,
        (std::optional<QString>) currency,
        (std::optional<QString>) additionalComments,
        (std::optional<QString>) orderMode,
        (QStringList) reviewWarnings)

    static constexpr std::array jsonDefaultedFields{std::string_view("activities"), std::string_view("reviewWarnings")};
    static ExtractedWorkOrder jsonDefaults() { return {}; }

    TripOcrOrderMode mode() const;
};

// One goods line for the cargo read; none without a cargo text.
std::optional<Goods> goodsFromExtractedCargo(const std::optional<QString>& cargo);

// The codes of the issues still open over the editor's stop kinds: a missing loading is settled
// once a stop is a loading, a missing unloading once one is an unloading.
QStringList openTripImportIssueCodes(const QList<TripImportIssue>& issues, const QList<std::optional<ActivityType>>& stopKinds);

// The account's extraction of work orders; none (the default) hides the document imports.
extern const Provider<std::shared_ptr<TripDocumentExtractor>> tripDocumentExtractorProvider;

// The work order as the imports read it, from what the hosted model's reader gave and the
// warnings it has for review.
ExtractedWorkOrder extractedWorkOrderFrom(const TripOcrData& data, const QStringList& warnings);

// The hosted model's reading behind the imports' seam: the imports' own checks of the document,
// then the model; a failure in the imports' terms, quota and time-out with their reason.
class HostedTripDocumentExtractor final : public TripDocumentExtractor {
public:
    explicit HostedTripDocumentExtractor(std::shared_ptr<TripOcrExtractor> reader);
    PreparedOcrDocument prepare(QByteArray bytes, QString name) override;
    QCoro::Task<TripDocumentExtraction> extract(PreparedOcrDocument document) override;

private:
    std::shared_ptr<TripOcrExtractor> m_reader;
    UnavailableTripDocumentExtractor m_checks;
};

// An in-process stand-in for the extraction service: canned answers in order (the last repeats),
// each document it was asked recorded. Used by tests and by local runs without the service.
class FakeTripDocumentExtractor final : public TripDocumentExtractor {
public:
    static TripDocumentExtraction answer(TripOcrData order);
    static TripDocumentExtraction sampleAnswer();

    void queue(TripDocumentExtraction answer) { m_answers.append(std::move(answer)); }
    const QList<PreparedOcrDocument>& requests() const { return m_requests; }

    PreparedOcrDocument prepare(QByteArray bytes, QString name) override;
    QCoro::Task<TripDocumentExtraction> extract(PreparedOcrDocument document) override;

private:
    QList<TripDocumentExtraction> m_answers;
    std::optional<TripDocumentExtraction> m_last;
    QList<PreparedOcrDocument> m_requests;
    UnavailableTripDocumentExtractor m_checks;
};

} // namespace quorvane
