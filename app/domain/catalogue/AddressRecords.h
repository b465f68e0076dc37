#pragma once

// The company's address book, the uses of its entries per customer, and the addresses a customer
// used before. Each compares by its identity fields only and prints a short text form.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

// One entry of the address book (table `addresses`).
struct Address {
    QUORVANE_RECORD(Address,
        (QString) id,
        (std::optional<QString>) companyId,
        (QString) companyName,
        (std::optional<QString>) preferredLoadingTime,       // "HH:mm"
        (std::optional<QString>) preferredLoadingTimeType,   // an ActivityTimeType name, as stored
        (std::optional<QString>) preferredLoadingSlotEndTime,
        (QString) address,
        (std::optional<double>) lat,
        (std::optional<double>) lng,
        (std::optional<QString>) placeId,
        (std::optional<QString>) lastUsedComment,
        (qint64) usageCount,
        (Instant) lastUsedAt,
        (Instant) createdAt,
        (Instant) updatedAt)

    static constexpr std::array jsonDefaultedFields{std::string_view("usageCount")};
    static Address jsonDefaults()
    {
        Address a;
        a.usageCount = 1;
        return a;
    }
    static auto equalityKey(const Address& a) { return std::tie(a.id, a.companyName, a.address); }
    QString ownTextForm() const;
};

// The uses of one address-book entry by one customer for one stop type (table
// `address_customer_usages`), with the customer's name and the entry's address and company name
// joined in when the row was read.
struct AddressCustomerUsage {
    QUORVANE_RECORD(AddressCustomerUsage,
        (QString) id,
        (QString) addressId,
        (QString) customerId,
        (QString) activityType,
        (std::optional<QString>) tripId,
        (qint64) usageCount,
        (Instant) lastUsedAt,
        (Instant) createdAt,
        (std::optional<QString>) customerName,
        (std::optional<QString>) addressText,
        (std::optional<QString>) addressCompanyName)

    static auto equalityKey(const AddressCustomerUsage& u)
    {
        return std::tie(u.id, u.addressId, u.customerId, u.activityType);
    }
    QString ownTextForm() const;

    // A row of the select that embeds `customers(name)` and `addresses(address, company_name)`;
    // a missing usage count reads as 1. Only the eight own columns are written.
    static constexpr std::array jsonDefaultedFields{std::string_view("usageCount")};
    static AddressCustomerUsage jsonDefaults()
    {
        AddressCustomerUsage u;
        u.usageCount = 1;
        return u;
    }
    template <typename Self = AddressCustomerUsage>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_EMBEDDED(customerName, "customers", "name"),
            QUORVANE_JSON_EMBEDDED(addressText, "addresses", "address"),
            QUORVANE_JSON_EMBEDDED(addressCompanyName, "addresses", "company_name")};
    }
};

// An address that a customer used before (table `customer_saved_addresses`).
struct CustomerSavedAddress {
    QUORVANE_RECORD(CustomerSavedAddress,
        (QString) id,
        (QString) customerId,
        (std::optional<QString>) companyId,
        (QString) address,
        (std::optional<double>) lat,
        (std::optional<double>) lng,
        (std::optional<QString>) placeId,
        (std::optional<QString>) locationCompanyName,
        (qint64) usageCount,
        (Instant) lastUsedAt,
        (Instant) createdAt,
        (std::optional<Instant>) updatedAt)

    static constexpr std::array jsonDefaultedFields{std::string_view("usageCount")};
    static CustomerSavedAddress jsonDefaults()
    {
        CustomerSavedAddress a;
        a.usageCount = 1;
        return a;
    }
    static auto equalityKey(const CustomerSavedAddress& a) { return std::tie(a.id, a.customerId, a.address); }
    QString ownTextForm() const;
};

} // namespace quorvane
