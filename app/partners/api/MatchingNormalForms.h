#pragma once

// Normal forms that make names, tax identifiers, e-mails and plates from documents, imports and
// typing comparable with the register's own records.

#include "domain/customers/CustomerMatchKeys.h"
#include "domain/customers/CustomerSearch.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace quorvane {

// Lower case, every character that is not a letter, digit or white space a blank, white space
// collapsed and trimmed: the form in which driver and customer names are compared.
QString normalizeMatchName(QStringView text);
// The company names, tax identifiers and e-mails: CustomerMatchKeys.h.

// A plate split into its leading letters, digit group and trailing letters.
struct PlateParts {
    QString normalized;
    QString prefix;
    QString digits;
    QString suffix;
    QString letters;

    friend bool operator==(const PlateParts&, const PlateParts&) = default;
};

// At least five characters after `normalizePlateNumber`, letters then digits then letters.
std::optional<PlateParts> parsePlateParts(QStringView text);
// At least five Latin or Cyrillic letters and digits, of which at least two digits and two letters.
bool looksLikePlateNumber(QStringView text);

// "CA1234AB / CB5678EH": the first two plate-like parts of a text split at "/", "\" or "|".
std::optional<std::pair<QString, QString>> splitCombinedPlateText(const std::optional<QString>& text);

struct VehiclePlates {
    std::optional<QString> truck;
    std::optional<QString> trailer;

    friend bool operator==(const VehiclePlates&, const VehiclePlates&) = default;
};
// The truck and trailer plates to use when either extracted field may hold both plates.
VehiclePlates splitVehiclePlates(const std::optional<QString>& truck,
    const std::optional<QString>& trailer);

} // namespace quorvane
