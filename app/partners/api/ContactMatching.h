#pragma once

// Which stored contact person of a customer a name, phone and e-mail from a saved work order
// mean, and the normal forms in which they are compared.

#include "domain/catalogue/CustomerRecords.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

// Trimmed and lower-cased; none when missing or blank.
std::optional<QString> normalizeContactEmail(const std::optional<QString>& text);
// Lower case, every character other than a letter, digit or white space (any script) a blank,
// white space collapsed; none when nothing is left.
std::optional<QString> normalizeContactName(const std::optional<QString>& text);
// The digits only, without a leading international "00"; none when no digit remains.
std::optional<QString> normalizeContactPhone(const std::optional<QString>& text);

// The inputs are already normalised. False when the contact has no name or when a given e-mail or
// phone contradicts the contact's; otherwise names of more than five characters that are at least
// 90 % alike by edit distance.
bool contactNameLooselyMatches(const std::optional<QString>& email, const std::optional<QString>& name,
    const std::optional<QString>& phone, const CustomerContractor& contact);

// The best non-deleted contact for the given values: e-mail 100, phone 80, name 60 (or 40 when
// loosely alike); equal scores go to the most recently used. None when nothing scores.
std::optional<CustomerContractor> findBestMatchingContact(const std::optional<QString>& email,
    const std::optional<QString>& name, const std::optional<QString>& phone,
    const QList<CustomerContractor>& contacts);

} // namespace quorvane
