#pragma once

// The driver instructions of a work order as a stored pair: both PDFs rendered, uploaded, recorded
// on the work order together and the previous pair removed, so that a work order points to a
// whole new pair or to its old one, never to half a pair.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDocumentStorage;
class PdfResources;
class TripsRepository;

struct DriverInstructionPdfs {
    QByteArray bulgarian;
    QByteArray english;
    QString bulgarianFileName;
    QString englishFileName;
};

struct DriverInstructionsResult {
    Trip trip;
    DriverInstructionPdfs pdfs;
};

// "Driver_Order_<number>_BG.pdf" / "_EN.pdf", the number sanitised.
QString driverInstructionsFileName(const QString& tripNumber, const QString& languageCode);

class DriverInstructionsService {
public:
    DriverInstructionsService(QString companyName, PdfResources& resources, CompanyDocumentStorage& storage,
        TripsRepository& trips, Clock& clock);

    QString plainText(const Trip& trip, const QString& languageCode) const;
    QCoro::Task<DriverInstructionPdfs> renderPdfs(Trip trip);
    // The stored reference, or none (empty bytes, any failure).
    QCoro::Task<std::optional<QString>> uploadPdf(QByteArray bytes, QString languageCode, QString tripId, QString tripNumber);
    // Fails with "Could not upload both driver instruction PDFs" or the recording's error; the
    // files it stored are removed again then.
    QCoro::Task<DriverInstructionsResult> generateAndStore(Trip trip);
    // Never fails; a file that cannot be deleted stays.
    QCoro::Task<void> deleteStoredFiles(QList<std::optional<QString>> references);
    QCoro::Task<void> removeReplacedBriefs(Trip previous, QString bgUrl, QString enUrl);

    const QString& companyName() const { return m_companyName; }
    // The account's storage and repository it was made with end with `owner` (the provider's
    // instance): work that waited touches them again only while it holds, else it ends with
    // OwnerGoneError. A service made without one uses them for as long as it runs.
    void followOwner(AsyncGuard::Ticket owner) { m_owner = std::move(owner); }

private:
    QString m_companyName;
    PdfResources* m_resources;
    CompanyDocumentStorage* m_storage;
    TripsRepository* m_trips;
    Clock* m_clock;
    std::optional<AsyncGuard::Ticket> m_owner;
};

// StateError "Company profile is required to generate driver documents" without a company profile.
extern const FutureProvider<DriverInstructionsService> driverInstructionsServiceProvider;

} // namespace quorvane
