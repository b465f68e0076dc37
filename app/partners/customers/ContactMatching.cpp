/*
 * Finds the stored contact that best fits an email, a phone and a name. Each value is first
 * brought to a comparable form, where nullopt means there is nothing to compare, and the contacts
 * are then scored on these forms.
 */
#include "partners/api/ContactMatching.h"

#include "core/util/TextHelpers.h"
#include "partners/api/MatchingNormalForms.h"

#include <algorithm>

namespace quorvane {

std::optional<QString> normalizeContactEmail(const std::optional<QString>& text)
{
    const std::optional<QString> trimmed = trimToNull(text);
    if (!trimmed)
        return std::nullopt;
    return trimmed->toLower();
}

std::optional<QString> normalizeContactName(const std::optional<QString>& text)
{
    const std::optional<QString> trimmed = trimToNull(text);
    if (!trimmed)
        return std::nullopt;
    // A name of punctuation only has no form to compare: two such names must not match.
    QString normal = normalizeMatchName(*trimmed);
    if (normal.isEmpty())
        return std::nullopt;
    return normal;
}

// Keeps ASCII digits and drops a leading 00, so "+359 88 123" and "00359-88-123" both become
// "35988123". A single leading zero stays, and "00" alone gives nullopt.
std::optional<QString> normalizeContactPhone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString digits;
    digits.reserve(text->size());
    for (QChar c : *text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    if (digits.startsWith(QStringLiteral("00")))
        digits.remove(0, 2);
    if (digits.isEmpty())
        return std::nullopt;
    return digits;
}

// Email, name and phone must come in already normalized; only the contact's side is normalized
// here. An email or phone that differs rules the contact out, while one missing on either side
// does not.
bool contactNameLooselyMatches(const std::optional<QString>& email, const std::optional<QString>& name,
    const std::optional<QString>& phone, const CustomerContractor& contact)
{
    const std::optional<QString> contactName = normalizeContactName(contact.contractorName);
    if (!contactName || !name)
        return false;
    const std::optional<QString> contactEmail = normalizeContactEmail(contact.email);
    if (email && contactEmail && *email != *contactEmail)
        return false;
    const std::optional<QString> contactPhone = normalizeContactPhone(contact.phoneNumber);
    if (phone && contactPhone && *phone != *contactPhone)
        return false;
    const qsizetype longest = std::max(name->size(), contactName->size());
    if (longest <= 5)
        return false;
    // At 0.9, a longest length of 10 allows one edit (1 - 1/10) and 20 allows two. One edit in 9
    // gives about 0.89 and fails.
    const double similarity = 1.0 - double(levenshteinDistance(*name, *contactName)) / double(longest);
    return similarity >= 0.9;
}

std::optional<CustomerContractor> findBestMatchingContact(const std::optional<QString>& email,
    const std::optional<QString>& name, const std::optional<QString>& phone,
    const QList<CustomerContractor>& contacts)
{
    const std::optional<QString> e = normalizeContactEmail(email);
    const std::optional<QString> p = normalizeContactPhone(phone);
    const std::optional<QString> n = normalizeContactName(name);
    if (!e && !p && !n)
        return std::nullopt;

    const auto lastUse = [](const CustomerContractor& c) {
        if (c.lastUsedAt)
            return *c.lastUsedAt;
        if (c.updatedAt)
            return *c.updatedAt;
        if (c.createdAt)
            return *c.createdAt;
        return Instant::fromUtcMicros(0);
    };
    const CustomerContractor* best = nullptr;
    int bestScore = 0;
    for (const CustomerContractor& contact : contacts) {
        if (contact.isDeleted)
            continue;
        // The points add up, so a phone with an exact name (80 + 60 = 140) beats an email alone
        // (100), and an email alone beats a phone alone.
        int score = 0;
        if (e && normalizeContactEmail(contact.email) == e)
            score = 100;
        if (p && normalizeContactPhone(contact.phoneNumber) == p)
            score += 80;
        if (n) {
            if (normalizeContactName(contact.contractorName) == n)
                score += 60;
            else if (contactNameLooselyMatches(e, n, p, contact))
                score += 40;
        }
        // Needed because the first contact to get past here becomes best whatever its score.
        if (score < 1)
            continue;
        // Equal scores go to the later use; if the times are equal too, the contact earlier in the
        // list stays.
        if (!best || score > bestScore || (score == bestScore && lastUse(contact) > lastUse(*best))) {
            best = &contact;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace quorvane
