#pragma once

// A work order turned into its transport-order PDF, stored in the company's documents, kept in
// the document cache and linked to the work order. The link goes through the repository's
// updateTripPdfUrl, whose answer carries the server's new updated_at: callers hand that record on,
// so the next save passes its revision check.

#include "core/models/CompanyRecords.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/workers/Worker.h"
#include "work_orders/pdf/WorkOrderPdfLayout.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDocumentStorage;
class DocumentCache;
class PdfResources;
class TripsRepository;

inline constexpr TextPair kCompanyProfileNotLoaded{"The company profile could not be loaded.",
    "Профилът на фирмата не можа да бъде зареден."};

// The company profile was missing or could not be read: no PDF is made with a made-up provider.
class CompanyProfileUnavailable : public std::runtime_error {
public:
    CompanyProfileUnavailable() : std::runtime_error(kCompanyProfileNotLoaded.english().toStdString()) {}
};

struct StoredWorkOrderPdf {
    QString reference;
    // The work order as the link left it (new pdf_url and updated_at).
    Trip trip;
};

class WorkOrderPdfService {
public:
    struct Issuer {
        std::optional<QString> phone;
        std::optional<QString> name;
        std::optional<QString> signatureUrl;
        std::optional<QString> stampUrl;
    };

    WorkOrderPdfService(std::optional<CompanyProfile> companyProfile, std::function<QString()> language, Issuer issuer,
        PdfResources& resources, CompanyDocumentStorage& storage, DocumentCache& cache, TripsRepository& trips);

    // CompanyProfileUnavailable when the service has no company profile.
    QCoro::Task<QByteArray> renderPdf(std::optional<Customer> customer, std::optional<Worker> driver,
        PricingConfiguration pricing, Trip trip, std::optional<Truck> truck);
    // Render, upload, then the cache write and the link together. None when the upload gave no
    // reference (nothing cached, nothing linked); a render failure or a session change is thrown.
    QCoro::Task<std::optional<StoredWorkOrderPdf>> generateAndStore(std::optional<Customer> customer,
        std::optional<Worker> driver, PricingConfiguration pricing, Trip trip, std::optional<Truck> truck);

    const std::optional<CompanyProfile>& companyProfile() const { return m_companyProfile; }
    // The account's storage and repository it was made with end with `owner` (the provider's
    // instance): a store that waited touches them again only while it holds, else it ends with
    // OwnerGoneError. A service made without one uses them for as long as it runs.
    void followOwner(AsyncGuard::Ticket owner) { m_owner = std::move(owner); }

private:
    std::optional<CompanyProfile> m_companyProfile;
    std::function<QString()> m_language;
    Issuer m_issuer;
    PdfResources* m_resources;
    CompanyDocumentStorage* m_storage;
    DocumentCache* m_cache;
    TripsRepository* m_trips;
    std::optional<AsyncGuard::Ticket> m_owner;
};

// Built with the account's company profile and the signed-in user's profile; a failed profile
// load gives a service without a company profile, whose renderings fail with
// CompanyProfileUnavailable.
extern const FutureProvider<WorkOrderPdfService> workOrderPdfServiceProvider;

} // namespace quorvane
