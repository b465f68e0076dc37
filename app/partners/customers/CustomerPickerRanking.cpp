/*
 * Ranks customers against a typed query by adding up points for matches of the name and e-mail.
 * The index prepares each customer's compared forms once; rank then prepares the query, drops
 * customers that do not match, scores the rest and sorts them. Entries and customers share their
 * positions, so a ranked position leads back to the full record.
 */
#include "partners/customers/CustomerPickerRanking.h"

#include "partners/api/EntityMatcher.h"
#include "partners/api/MatchingNormalForms.h"

#include <algorithm>

namespace quorvane {

namespace {

// The query in its three forms, computed once per ranking instead of once per customer.
struct PickerQuery {
    explicit PickerQuery(const QString& text)
        : trimmed(text.trimmed()), lower(trimmed.toLower()), normal(normalizeCompanyName(trimmed))
    {
    }
    // Declared first because members are initialised in declaration order, and the other two are
    // made from it.
    QString trimmed;
    QString lower;
    QString normal;
};

// A customer's compared forms and the part of its score that does not depend on the query.
struct CustomerForms {
    explicit CustomerForms(const Customer& customer)
        : lowerName(customer.name.toLower()), lowerEmail(customer.email.toLower()),
          normalName(normalizeCompanyName(customer.name)),
          base(10 * customerCompletenessScore(customer) - (isPlaceholderEmail(customer.email) ? 50 : 0))
    {
    }
    QString lowerName;
    QString lowerEmail;
    QString normalName;
    int base;
};

bool matches(const CustomerForms& c, const PickerQuery& q)
{
    if (q.trimmed.isEmpty())
        return true;
    if (c.lowerName.contains(q.lower) || c.lowerEmail.contains(q.lower))
        return true;
    // An empty text is contained in every string, so without the first test a query that
    // normalises to nothing would match every customer.
    return !q.normal.isEmpty() && c.normalName.contains(q.normal);
}

// Each group of name tests adds only its best hit, and the groups add up. An exact name in both
// forms gives 500 + 200 = 700, a prefix in both 350 + 120 = 470; a hit in the e-mail adds 60, and
// the base comes on top.
int score(const CustomerForms& c, const PickerQuery& q)
{
    int total = c.base;
    if (!q.normal.isEmpty()) {
        if (c.normalName == q.normal)
            total += 500;
        else if (c.normalName.startsWith(q.normal))
            total += 350;
        else if (c.normalName.contains(q.normal))
            total += 250;
    }
    if (!q.trimmed.isEmpty()) {
        if (c.lowerName == q.lower)
            total += 200;
        else if (c.lowerName.startsWith(q.lower))
            total += 120;
        else if (c.lowerName.contains(q.lower))
            total += 80;
        if (c.lowerEmail.contains(q.lower))
            total += 60;
    }
    return total;
}

} // namespace

struct CustomerPickerIndex::Entry : CustomerForms {
    using CustomerForms::CustomerForms;
};

CustomerPickerIndex::CustomerPickerIndex(QList<Customer> customers) : m_customers(std::move(customers))
{
    // One entry per customer in the same order; rank relies on this when it uses one index for
    // both lists.
    m_entries.reserve(size_t(m_customers.size()));
    for (const Customer& customer : m_customers)
        m_entries.emplace_back(customer);
}

// Defined here, where Entry is complete: destroying or moving the vector needs the full type,
// which the header only declares.
CustomerPickerIndex::~CustomerPickerIndex() = default;
CustomerPickerIndex::CustomerPickerIndex(CustomerPickerIndex&&) noexcept = default;
CustomerPickerIndex& CustomerPickerIndex::operator=(CustomerPickerIndex&&) noexcept = default;

QList<Customer> CustomerPickerIndex::rank(const QString& query) const
{
    const PickerQuery q(query);
    struct Ranked {
        int score;
        qsizetype index;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(m_entries.size());
    for (qsizetype i = 0; i < qsizetype(m_entries.size()); ++i) {
        if (matches(m_entries[size_t(i)], q))
            ranked.push_back({score(m_entries[size_t(i)], q), i});
    }
    // Stable, so customers with equal scores and equal lower-cased names keep the order of the
    // loaded list.
    std::stable_sort(ranked.begin(), ranked.end(), [this](const Ranked& a, const Ranked& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return m_entries[size_t(a.index)].lowerName < m_entries[size_t(b.index)].lowerName;
    });
    QList<Customer> out;
    out.reserve(qsizetype(ranked.size()));
    for (const Ranked& r : ranked)
        out.append(m_customers[r.index]);
    return out;
}

} // namespace quorvane
