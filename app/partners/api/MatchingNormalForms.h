#pragma once

// Normal forms that make names, tax identifiers, e-mails and plates from documents, imports and
// typing comparable with the register's own records.

#include "domain/customers/CustomerSearch.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace quorvane {

// Lower case, every character that is not a letter, digit or white space a blank, white space
// collapsed and trimmed: the form in which driver and customer names are compared.
QString normalizeMatchName(QStringView text);

// transliterateCyrillic (CustomerSearch.h): the Latin form these start from.
// Drops one trailing legal form (" ltd", " llc", " inc", " ad", " sa") and trims.
QString stripLegalFormSuffixes(QStringView text);
QString normalizeCompanyName(QStringView text);
// The company name without its legal form and without blanks.
QString companyNameKey(QStringView text);
// Both names non-blank and of equal key. Two names of punctuation only share the empty key.
bool sameCompanyName(QStringView a, QStringView b);

// Upper case without white space, dots, hyphens and dashes; a Bulgarian VAT number becomes its
// EIK digits. None for no text or nothing left.
std::optional<QString> normalizeTaxIdentifier(const std::optional<QString>& text);
// "BG" followed by 9 or 13 digits gives the digits.
std::optional<QString> eikFromBulgarianVat(QStringView text);
// Exactly 9 or 13 digits.
bool isEikShaped(const std::optional<QString>& text);

// Customers saved without an e-mail carry a generated address on this reserved local-only domain.
inline constexpr QStringView placeholderEmailSuffix = u"@placeholder.local";
bool isPlaceholderEmail(QStringView email);
bool isRealEmail(QStringView email);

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
