#pragma once

// What the company-name and address inputs of a work-order stop offer while the user types: the
// company's address-book entries, the customers' saved addresses and place predictions, and the
// records a choice is reported with.

#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/PlaceSearchRecords.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AddressRepository;
class CustomersRepository;
class PlacesClient;

// A chosen place as the embedding editor receives it.
struct AddressSelection {
    QString description;
    QString placeId; // empty when there is none
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> countryCode;
    bool isCityLevelOnly = false;

    static AddressSelection fromPrediction(const GooglePlacePrediction& prediction);
    // The details' formatted address with its postal code written in (the earlier text when they
    // have none), their position, country and city-level test, each falling back to `earlier`.
    static AddressSelection fromPlaceDetails(const AddressSelection& earlier, const GooglePlaceDetails& details);
    static AddressSelection fromAddressBookEntry(const Address& entry);
    static AddressSelection fromSavedAddress(const CustomerSavedAddress& saved);

    bool operator==(const AddressSelection&) const = default;
};

// The entries as the company suggestions rank them: the most used first, then the one used last,
// and among equals by company name, then address, then id. The reads rank only by use, so equal
// entries would otherwise come in whatever order a read gave them, another one each time.
QList<Address> inCompanySuggestionOrder(QList<Address> entries);

// One entry per exact company name, in the order the names first appear; a later entry of the
// same name takes the place only when it was used later (a tie keeps the first).
QList<Address> oneEntryPerCompanyName(const QList<Address>& entries);

// The first entry whose address equals the saved address and, when the saved address names a
// location company, whose company name equals it (trimmed, lower-cased, spaces collapsed).
std::optional<Address> matchingAddressBookEntry(const CustomerSavedAddress& saved, const QList<Address>& entries);

// "Company suggestions failed (GooglePlacesException)" and the like: the error's type name only.
QString suggestionFailureText(const char* prefix, const std::exception& error);

// The three lists of the address input.
struct AddressSuggestions {
    QList<Address> companyAddresses;
    QList<CustomerSavedAddress> savedAddresses;
    QList<AddressSelection> placePredictions;
};

// The reads behind both inputs. A failing source is written to the debug log and counts as
// empty; nothing here reaches the user.
class StopSuggestionSource {
public:
    static constexpr int kEmptyQueryCompanyLimit = 50;
    static constexpr int kPredictionLimit = 5;

    StopSuggestionSource(AddressRepository& addresses, CustomersRepository& customers, PlacesClient& places)
        : m_addresses(addresses), m_customers(customers), m_places(places)
    {}

    // Entries whose company name contains `query` (taken literally), or for an empty query the
    // most used entries, one per company name. Throws on failure (the field logs it).
    QCoro::Task<QList<Address>> companySuggestions(QString query);
    // The three sources run at once; each swallows its own failure.
    QCoro::Task<AddressSuggestions> addressSuggestions(QString query, std::optional<QString> customerId,
                                                       std::optional<QString> companyName);
    // The place with its details merged in when it has no position; unchanged when they fail.
    QCoro::Task<AddressSelection> completeSelection(AddressSelection selection);
    // The address-book entry of a saved address; none on any failure.
    QCoro::Task<std::optional<Address>> findAddressBookEntryForSavedAddress(CustomerSavedAddress saved);

private:
    QCoro::Task<QList<AddressSelection>> placePredictions(QString query);
    QCoro::Task<QList<CustomerSavedAddress>> savedAddresses(QString query, std::optional<QString> customerId);
    QCoro::Task<QList<Address>> companyAddresses(std::optional<QString> companyName);

    AddressRepository& m_addresses;
    CustomersRepository& m_customers;
    PlacesClient& m_places;
};

} // namespace quorvane
