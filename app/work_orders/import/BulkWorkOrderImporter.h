#pragma once

// Work orders made from a batch of transport-order documents: each document read, checked,
// extracted, its stops resolved, its truck, trailer, driver and ordering party matched against
// the company's records, the work order created under the next free number and the document
// stored as its PDF. A document whose work order was created but not yet stored stays waiting in
// the account's registry: chosen again it is stored again instead of creating a second work
// order. Every step after a wait checks the document session, so nothing of one account is
// written for the next.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "domain/customers/CustomerMatchKeys.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#include "partners/api/ImportMatching.h"
#include "partners/api/StopAddressValidator.h"
#include "work_orders/editor/ImportedSourceDocuments.h"
#include "extraction/api/TripDocumentExtractor.h"
#include "work_orders/editor/QueuedDocumentImport.h"
#include "work_orders/import/TripOcrImport.h"
#include "work_orders/api/TripSavePayload.h"
#endif
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AttachmentChooser.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

struct ImportedStops {
    QList<TripActivity> stops;
    bool missingDate = false;
    bool notFullyParsed = false;
    int unresolvedCount = 0;
};

using ImportAddressCheck = std::function<QCoro::Task<AddressResolution>(QString text, std::optional<QString> companyName)>;

// At most three checks in flight.
QCoro::Task<ImportedStops> buildImportedStops(QList<TripOcrActivity> activities, ImportAddressCheck check);

// The ordering party: a known customer, else a new party's details from the document, else none.
struct ImportedPartyMatch {
    std::optional<Customer> customer;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> contactPerson;
    std::optional<QString> address;
};
ImportedPartyMatch matchImportCustomer(const QList<Customer>& customers, const std::optional<QString>& fallbackAddress,
    const std::optional<TripOcrParty>& party);

// The price block of an imported order: forwarded when the document says so, own when it says
// carrier, the user's default otherwise; "EUR" for a blank currency.
PricingConfiguration importedPricing(const TripOcrData& order, bool forwarderDefault);

// The first failed check of the imported stops and truck plate, in the user's language; none
// when the work order can be created.
std::optional<QString> importedRouteProblem(const ImportedStops& stops, const std::optional<QString>& truckPlate,
    Language language);

// A chosen document; its bytes are read when its turn comes.
struct BulkImportFile {
    QString name;
    std::function<QByteArray()> readBytes;
};

// What a run reads and writes: by default the account's repositories, storage, place checks and
// extensions. A test gives its own extractor, records or storage in a subclass.
class BulkImportSources {
public:
    explicit BulkImportSources(ProviderContainer& account) : m_account(account) {}
    virtual ~BulkImportSources() = default;

    // None: document extraction is not available.
    virtual std::shared_ptr<TripDocumentExtractor> extractor();
    virtual QCoro::Task<AddressResolution> checkAddress(QString text, std::optional<QString> companyName);
    // The customers an imported party can be: at least every one of the same company-name key or
    // e-mail (CustomersRepository::matchCandidates), in the list's order. Its failure fails the
    // party's row; the lists below load as empty on failure.
    virtual QCoro::Task<QList<Customer>> customersMatching(CustomerMatchKeys keys);
    virtual QCoro::Task<QList<Truck>> loadTrucks();
    virtual QCoro::Task<QList<TrailerCandidate>> loadTrailers();
    virtual QCoro::Task<QList<Worker>> loadWorkers();
    virtual QCoro::Task<std::optional<QString>> defaultComment();
    virtual QCoro::Task<Trip> createTrip(TripSaveValues values);
    // Records a forwarded order's carrier vehicles and driver; throws when it could not.
    virtual QCoro::Task<void> syncCarrierAssets(Trip saved);
    virtual bool forwarderDefault();
    // The storing of a document and the session it belongs to.
    virtual ImportedSourceDocument::Operations documents();
    // Every new step of the run: its text and detail. A run without a progress dialog shows none.
    virtual void progress(QString step, QString detail);

protected:
    ProviderContainer& account() const { return m_account; }

private:
    ProviderContainer& m_account;
};

class BulkWorkOrderImporter {
public:
    BulkWorkOrderImporter(ProviderContainer& account, std::unique_ptr<BulkImportSources> sources, Language language);

    // One result per file, in order. SessionScopeChangedError when the account or company changed
    // meanwhile, OwnerGoneError when the account ended; a failure to read the customers propagates. After work orders were created the
    // lists of work orders load again.
    QCoro::Task<QList<BulkImportRow>> importFiles(QList<BulkImportFile> files);

    // The whole run from the chooser's tile: the documents still waiting first, the files, the
    // progress and the overview.
    static QCoro::Task<void> run(QWidget* context, ProviderContainer& account, AttachmentChooser chooser);

private:
    // One document's row: read, checked, extracted, its stops resolved, its party matched, saved
    // and stored; a failure of its own is its row's error.
    QCoro::Task<BulkImportRow> importOne(BulkImportFile file, int position, int count);
    // The same document again while its work order waits for it: stored, nothing new made; none
    // when no waiting document has these bytes.
    QCoro::Task<std::shared_ptr<ImportedSourceDocument>> attachIfWaiting(QByteArray bytes);
    // The ordering party among the customers of its name or e-mail.
    QCoro::Task<ImportedPartyMatch> matchParty(std::optional<TripOcrParty> party, std::optional<QString> fallbackAddress);
    // The new work order's stops, vehicles, driver, pricing, comment and goods (its party aside).
    TripSaveValues workOrderValues(const TripOcrData& order, const ImportedStops& stops, const PricingConfiguration& pricing) const;
    // Creates the work order, keeps its document waiting in the registry until it is stored, and
    // stores it; a forwarded order's carrier vehicles are recorded first (a failure is a warning).
    QCoro::Task<BulkImportRow> saveWorkOrder(TripSaveValues values, bool forwarded, QString fileName, QByteArray bytes,
        QByteArray preparedBytes);
    void checkSession() const;
    void refreshViews();

    ProviderContainer& m_account;
    // The importer stays with its caller, but the account it imports for may end while a step
    // waits: the account and its sources are touched after a wait only while this holds.
    AsyncGuard::Ticket m_accountAlive;
    std::unique_ptr<BulkImportSources> m_sources;
    ImportedSourceDocument::Operations m_documents;
    std::shared_ptr<TripDocumentExtractor> m_extractor;
    Language m_language;
    std::uint64_t m_generation = 0;
    QList<Truck> m_trucks;
    QList<TrailerCandidate> m_trailers;
    QList<Worker> m_workers;
    QHash<QString, qsizetype> m_trucksByPlate;
    QHash<QString, qsizetype> m_trailersByPlate;
    std::optional<QString> m_fallbackComment;
};

inline constexpr qint64 kSingleImportMaxBytes = 10 * 1024 * 1024;

// The chooser's "Import Work Order": one file chosen (pdf, jpg, jpeg, png, at most 10 MB), read,
// prepared and extracted behind the progress dialog; the editor opens with what was read. None when
// cancelled or failed; a failure was shown for 5 s.
QCoro::Task<std::optional<QueuedDocumentImport>> importSingleWorkOrder(QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser);

} // namespace quorvane
