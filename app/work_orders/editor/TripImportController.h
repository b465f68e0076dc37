#pragma once

// A work order read from a document, taken into the editor in two stages. The review fills the
// working form (TripImportReview) from the data and matches the ordering party, the recipient,
// the truck, the trailer and the driver against the company's records, the five at once; the
// fill writes the form into the editor. A customer is taken only when its stored company name is
// the one read; a name that matches only fuzzily stays free text. The company's lists are read
// once per editor and kept for every later import.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#include "extraction/api/TripOcrData.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

struct TripImportReview {
    QString tripNumberText;
    QString orderingNameText;
    QString recipientNameText;
    QString customDaysText;
    QString truckPlateText;
    QString trailerPlateText;
    QString driverNameText;
    // The total with exactly two decimals.
    QString priceText;
    std::optional<QString> currency;
    std::optional<QString> orderingCustomerId;
    std::optional<QString> recipientCustomerId;
    std::optional<QString> truckId;
    std::optional<QString> trailerId;
    std::optional<QString> driverId;
    // "30", "45", "90" or "custom".
    std::optional<QString> paymentTermsChoice;
    // The stored contact person of a matched customer that the party read names best.
    std::optional<CustomerContractor> orderingContact;
    std::optional<CustomerContractor> recipientContact;
    QList<TripImportIssue> issues;
};

// The company's records a review matches against; each read may fail.
class TripImportLookups {
public:
    virtual ~TripImportLookups() = default;
    // The customers whose company name may be `name`'s (CustomersRepository::matchCandidates):
    // at least every customer of the same company-name key.
    virtual QCoro::Task<QList<Customer>> customersNamed(QString name) = 0;
    // Trucks and trailers alike.
    virtual QCoro::Task<QList<Truck>> vehicles() = 0;
    virtual QCoro::Task<QList<Truck>> trailers() = 0;
    virtual QCoro::Task<QList<Worker>> drivers() = 0;
    // The contact persons of one customer.
    virtual QCoro::Task<QList<CustomerContractor>> contacts(QString customerId) = 0;

    // Through the account's repositories.
    static std::unique_ptr<TripImportLookups> of(ProviderContainer& account);
};

// (trailer plate, truck plate): a text of two plates split at "/", "\" or "|" gives the truck its
// first and the trailer its second plate where the other is not given.
std::pair<std::optional<QString>, std::optional<QString>> importedPlates(const std::optional<QString>& truckPlate,
    const std::optional<QString>& trailerPlate);

class TripImportController {
public:
    TripImportController(ProviderContainer& editor, std::unique_ptr<TripImportLookups> lookups);

    // Stage 1: the working form afresh, with the five matches run at once, then the stored contact
    // of each matched customer that the party's person, e-mail or phone names; its issues are the
    // import's.
    QCoro::Task<void> reviewImportedTrip(const TripOcrData& order);
    // Stage 2: the working form into the editor's values (parties, vehicles, driver and phone,
    // goods, payment terms, price and currency); returns the number of activities read.
    int fillEditorFromImportReview(const TripOcrData& order);

    const TripImportReview& review() const { return m_review; }
    // Raised at the start of every fill; a later import's stops replace an earlier one's.
    int importGeneration() const { return m_importGeneration; }

private:
    QCoro::Task<void> matchCustomer(QString name, bool ordering);
    QCoro::Task<void> matchTruck(QString plate);
    QCoro::Task<void> matchTrailer(QString plate);
    QCoro::Task<void> matchDriver(QString name);
    QCoro::Task<std::optional<CustomerContractor>> matchContact(std::optional<QString> customerId,
        std::optional<TripOcrParty> party);
    QCoro::Task<QList<Truck>> vehicles();
    QCoro::Task<QList<Truck>> trailers();
    QCoro::Task<QList<Worker>> drivers();
    void applyCustomer(const QString& name, const std::optional<QString>& id, bool supplierSide);
    void applyContact(const std::optional<TripOcrParty>& party, const std::optional<CustomerContractor>& stored,
        bool supplierSide);
    void applyTerms(bool supplierSide);

    ProviderContainer& m_editor;
    std::unique_ptr<TripImportLookups> m_lookups;
    TripImportReview m_review;
    int m_importGeneration = 0;
    // The customers the matches chose.
    std::optional<QList<Customer>> m_customers;
    std::optional<QList<Truck>> m_vehicles;
    std::optional<QList<Truck>> m_trailers;
    std::optional<QList<Worker>> m_drivers;
};

} // namespace quorvane
