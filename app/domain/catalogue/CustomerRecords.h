#pragma once

// The customer register: customers with their labels, their contact persons, and the drivers,
// trailers, trucks and vehicle combinations remembered per customer. The remembered rows and the
// contact persons compare by their identity fields only and print a short text form, so that
// pickers and sets treat two readings of one row as the same entry.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

namespace customer_detail {
// The rows remembered per customer read a missing usage count as 1 and a missing default flag
// as false.
inline constexpr std::array rememberedRowDefaulted{std::string_view("usageCount"),
    std::string_view("isDefault")};
template <typename Row>
Row rememberedRowDefaults()
{
    Row row;
    row.usageCount = 1;
    return row;
}
} // namespace customer_detail

struct CustomerLabel {
    QUORVANE_RECORD(CustomerLabel,
        (QString) id,
        (QString) name,
        (QString) color,
        (bool) isSystem,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    static constexpr std::array jsonDefaultedFields{std::string_view("isSystem")};
};

// One row of `customers` with its labels. The labels come from the row's embedded label
// assignments and are never written back; that form belongs with the customers' rows
// (domain/customers/CustomerRows.cpp).
struct Customer {
    QUORVANE_RECORD(Customer,
        (QString) id,
        (QString) name,
        (QString) email,
        (std::optional<QString>) phoneNumber,
        (std::optional<QString>) vatNumber,
        (std::optional<QString>) eik,
        (std::optional<QString>) responsiblePerson,
        (std::optional<QString>) address,
        (std::optional<QString>) iban,
        (std::optional<QString>) currentMol,
        (std::optional<QString>) companyId,
        (bool) isDeleted,
        (std::optional<QString>) mergedIntoCustomerId,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt,
        (QList<CustomerLabel>) labels)

    static constexpr std::array jsonDefaultedFields{std::string_view("isDeleted")};
    struct LabelAssignmentsForm;
    template <typename Self = Customer>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FROM_ROW(labels, LabelAssignmentsForm)};
    }
};

// A contact person of a customer. Two rows with the same id are the same contact, whatever
// their names, phones or e-mail addresses.
struct CustomerContractor {
    QUORVANE_RECORD(CustomerContractor,
        (QString) id,
        (QString) customerId,
        (std::optional<QString>) companyId,
        (QString) contractorName,
        (std::optional<QString>) phoneNumber,
        (std::optional<QString>) email,
        (bool) isDeleted,
        (std::optional<Instant>) lastUsedAt,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    static constexpr std::array jsonDefaultedFields{std::string_view("isDeleted")};
    static auto equalityKey(const CustomerContractor& c) { return std::tie(c.id); }
    QString ownTextForm() const;
};

// A driver remembered for a customer.
struct CustomerDriver {
    QUORVANE_RECORD(CustomerDriver,
        (QString) id,
        (QString) customerId,
        (std::optional<QString>) companyId,
        (std::optional<QString>) driverId,
        (QString) name,
        (std::optional<QString>) phone,
        (qint64) usageCount,
        (Instant) lastUsedAt,
        (bool) isDefault,
        (Instant) createdAt,
        (std::optional<Instant>) updatedAt)

    static constexpr auto jsonDefaultedFields = customer_detail::rememberedRowDefaulted;
    static CustomerDriver jsonDefaults() { return customer_detail::rememberedRowDefaults<CustomerDriver>(); }
    static auto equalityKey(const CustomerDriver& d) { return std::tie(d.id, d.customerId, d.name); }
    QString ownTextForm() const;
};

// A trailer remembered for a customer.
struct CustomerTrailer {
    QUORVANE_RECORD(CustomerTrailer,
        (QString) id,
        (QString) customerId,
        (std::optional<QString>) companyId,
        (std::optional<QString>) trailerId,
        (QString) plateNumber,
        (std::optional<QString>) trailerType,
        (qint64) usageCount,
        (Instant) lastUsedAt,
        (bool) isDefault,
        (Instant) createdAt,
        (std::optional<Instant>) updatedAt)

    static constexpr auto jsonDefaultedFields = customer_detail::rememberedRowDefaulted;
    static CustomerTrailer jsonDefaults() { return customer_detail::rememberedRowDefaults<CustomerTrailer>(); }
    static auto equalityKey(const CustomerTrailer& t) { return std::tie(t.id, t.customerId, t.plateNumber); }
    QString ownTextForm() const;
};

// A truck remembered for a customer.
struct CustomerTruck {
    QUORVANE_RECORD(CustomerTruck,
        (QString) id,
        (QString) customerId,
        (std::optional<QString>) companyId,
        (std::optional<QString>) truckId,
        (QString) plateNumber,
        (std::optional<QString>) make,
        (std::optional<QString>) model,
        (qint64) usageCount,
        (Instant) lastUsedAt,
        (bool) isDefault,
        (Instant) createdAt,
        (std::optional<Instant>) updatedAt)

    static constexpr auto jsonDefaultedFields = customer_detail::rememberedRowDefaulted;
    static CustomerTruck jsonDefaults() { return customer_detail::rememberedRowDefaults<CustomerTruck>(); }
    static auto equalityKey(const CustomerTruck& t) { return std::tie(t.id, t.customerId, t.plateNumber); }
    QString ownTextForm() const;
};

// A truck, trailer and driver that were used together for a customer.
struct CustomerVehicle {
    QUORVANE_RECORD(CustomerVehicle,
        (QString) id,
        (QString) customerId,
        (std::optional<QString>) companyId,
        (std::optional<QString>) truckId,
        (QString) truckPlateNumber,
        (std::optional<QString>) trailerId,
        (std::optional<QString>) trailerPlateNumber,
        (std::optional<QString>) driverId,
        (std::optional<QString>) driverName,
        (std::optional<QString>) driverPhone,
        (qint64) usageCount,
        (Instant) lastUsedAt,
        (bool) isDefault,
        (Instant) createdAt,
        (std::optional<Instant>) updatedAt)

    static constexpr auto jsonDefaultedFields = customer_detail::rememberedRowDefaulted;
    static CustomerVehicle jsonDefaults() { return customer_detail::rememberedRowDefaults<CustomerVehicle>(); }
    static auto equalityKey(const CustomerVehicle& v)
    {
        return std::tie(v.id, v.customerId, v.truckPlateNumber);
    }
    QString ownTextForm() const;
};

// A fuzzy match of a company name against the customer list.
struct CompanyMatchResult {
    QUORVANE_RECORD(CompanyMatchResult,
        (Customer) customer,
        (double) similarity,
        (CompanyMatchSource) source)

    // The similarity (0 to 1) as a whole percentage, halves rounded away from zero: 0.875 is 88.
    qint64 similarityPercent() const;
    QString ownTextForm() const;
};

} // namespace quorvane
