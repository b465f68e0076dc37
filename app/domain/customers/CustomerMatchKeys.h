#pragma once

// The forms in which the register's matchers compare a party with a customer (the company name
// without its legal form and blanks, the tax identifiers, the e-mail), and the keyed tokens of
// those forms that a customer keeps among its search tokens, so that the backend names the
// customers that can match a party without a read of every customer.

#include "domain/catalogue/CustomerRecords.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorvane {

class SearchTokenHasher;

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

// What a match compares: the names whose company-name key a customer may share, the names its
// own may loosely match (looseNameMatch: the first search word of either is a word of the other),
// the tax identifiers its VAT number or EIK may equal (normalised, either way round), and the
// e-mails its own may equal, case ignored. Blank values are left out.
struct CustomerMatchKeys {
    QList<QString> names;
    QList<QString> looseNames;
    QList<QString> taxIdentifiers;
    QList<QString> emails;
    bool isEmpty() const { return names.isEmpty() && looseNames.isEmpty() && taxIdentifiers.isEmpty() && emails.isEmpty(); }
};

// The keyed tokens of a customer's compared forms, appended to `out`: its name's key (when the
// name is not blank), its name's first search word and each of its words, its normalised VAT
// number and EIK, its trimmed e-mail case folded.
void appendCustomerMatchTokens(const Customer& customer, SearchTokenHasher& hasher, std::vector<qint32>& out);
// The tokens of which a customer that can match `keys` holds at least one, sorted and distinct.
std::vector<qint32> customerMatchQueryTokens(const CustomerMatchKeys& keys, SearchTokenHasher& hasher);

} // namespace quorvane
