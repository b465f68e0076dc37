#pragma once

// The work order the hosted model read from a transport document, after its answer was repaired,
// normalised and its two parties corrected. Everything in it is as read: any member may be
// missing, and nothing in it is trusted before the user reviewed it.

#include "core/runtime/Instant.h"
// moc cannot read the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderEnums.h"
#endif

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// A point of an imported work order that the dispatcher must settle; `blocksSave` holds the save
// back until it is.
struct TripImportIssue {
    QString code;
    QString message;
    bool blocksSave = true;
    friend bool operator==(const TripImportIssue&, const TripImportIssue&) = default;
};

struct TripOcrParty {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> contactPerson = std::nullopt;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> phone = std::nullopt;
    std::optional<QString> address = std::nullopt;
    friend bool operator==(const TripOcrParty&, const TripOcrParty&) = default;
};

struct TripOcrPaymentTerms {
    std::optional<qint64> days = std::nullopt;
    std::optional<QString> description = std::nullopt;
    friend bool operator==(const TripOcrPaymentTerms&, const TripOcrPaymentTerms&) = default;
};

struct TripOcrVehicle {
    std::optional<QString> plateNumber = std::nullopt;
    std::optional<QString> make = std::nullopt;
    std::optional<QString> model = std::nullopt;
    std::optional<qint64> year = std::nullopt;
    std::optional<double> weight = std::nullopt;
    std::optional<QString> type = std::nullopt;
    friend bool operator==(const TripOcrVehicle&, const TripOcrVehicle&) = default;

    // A copy with that plate; from none, a vehicle with only the plate.
    static TripOcrVehicle withPlate(const std::optional<TripOcrVehicle>& vehicle, const QString& plate);
};

struct TripOcrDriver {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> licenseNumber = std::nullopt;
    std::optional<QString> phone = std::nullopt;
    friend bool operator==(const TripOcrDriver&, const TripOcrDriver&) = default;
};

struct TripOcrTrailer {
    std::optional<QString> plateNumber = std::nullopt;
    std::optional<QString> type = std::nullopt;
    friend bool operator==(const TripOcrTrailer&, const TripOcrTrailer&) = default;

    // A copy with that plate and the old type; from none, a trailer with only the plate.
    static TripOcrTrailer withPlate(const std::optional<TripOcrTrailer>& trailer, const QString& plate);
};

// The six measures are none or above zero.
struct TripOcrGoods {
    std::optional<QString> description = std::nullopt;
    // Kilograms.
    std::optional<double> weight = std::nullopt;
    // Cubic metres.
    std::optional<double> volume = std::nullopt;
    std::optional<double> loadingMeters = std::nullopt;
    std::optional<qint64> quantity = std::nullopt;
    std::optional<double> lengthCm = std::nullopt;
    std::optional<double> widthCm = std::nullopt;
    std::optional<double> heightCm = std::nullopt;
    std::optional<bool> hazardous = std::nullopt;
    std::optional<bool> temperatureControlled = std::nullopt;
    friend bool operator==(const TripOcrGoods&, const TripOcrGoods&) = default;
};

struct TripOcrActivity {
    ActivityType type = ActivityType::custom;
    // May be empty, never none.
    QString address;
    std::optional<QString> companyName = std::nullopt;
    // Trimmed, never empty.
    std::optional<QString> reference = std::nullopt;
    // Local, or UTC when the answer's text named its zone.
    std::optional<Instant> dateTime = std::nullopt;
    ActivityTimeType timeType = ActivityTimeType::fixed;
    std::optional<Instant> slotEndTime = std::nullopt;
    std::optional<QString> comment = std::nullopt;
    // Only the stand-in of an answer element that could not be read.
    bool parseFailed = false;
    std::optional<QString> parseError = std::nullopt;
    friend bool operator==(const TripOcrActivity&, const TripOcrActivity&) = default;

    // The stand-in for the `position`-th (from 1) element that could not be read.
    static TripOcrActivity failed(int position, const QString& error);
    TripOcrActivity withType(ActivityType kind) const;
};

struct TripOcrPricing {
    std::optional<double> ratePerHour = std::nullopt;
    std::optional<double> kilometerRate = std::nullopt;
    std::optional<double> totalAmount = std::nullopt;
    // As the answer wrote it.
    std::optional<QString> currency = std::nullopt;
    friend bool operator==(const TripOcrPricing&, const TripOcrPricing&) = default;
};

struct TripOcrData {
    std::optional<QString> tripNumber = std::nullopt;
    // Issues, orders or assigns the transport.
    std::optional<TripOcrParty> supplierIssuerParty = std::nullopt;
    // The order's addressee: the carrier, recipient or shipper side.
    std::optional<TripOcrParty> shipperRecipientParty = std::nullopt;
    std::optional<TripOcrPaymentTerms> paymentTerms = std::nullopt;
    std::optional<TripOcrVehicle> vehicle = std::nullopt;
    std::optional<TripOcrDriver> driver = std::nullopt;
    std::optional<TripOcrTrailer> trailer = std::nullopt;
    std::optional<TripOcrGoods> goods = std::nullopt;
    // In the answer's order.
    QList<TripOcrActivity> activities;
    TripOcrPricing pricing;
    std::optional<QString> additionalComments = std::nullopt;
    TripOcrOrderMode orderMode = TripOcrOrderMode::unknown;
    // What the reading repaired or corrected, in the order it did (English).
    QStringList notes;
    // Empty as read; the import fills it.
    QList<TripImportIssue> importIssues;
    friend bool operator==(const TripOcrData&, const TripOcrData&) = default;

    // At least one member that a work order can be made from carries a value.
    bool hasUsableFields() const;
};

} // namespace quorvane
