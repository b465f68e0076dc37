#include "partners/customers/CustomerPickerRanking.h"

#include "partners/EntityMatcher.h"
#include "partners/MatchingNormalForms.h"

#include <algorithm>

namespace quorvane {

namespace {

// The query in its three forms, computed once per ranking instead of once per customer.
struct PickerQuery {
    explicit PickerQuery(const QString& text)
        : trimmed(text.trimmed()), lower(trimmed.toLower()), normal(normalizeCompanyName(trimmed))
    {
    }
    QString trimmed;
    QString lower;
    QString normal;
};

// A customer's compared forms; the normalised name is the costly one, so it is made once.
struct CustomerForms {
    explicit CustomerForms(const Customer& customer)
        : lowerName(customer.name.toLower()), lowerEmail(customer.email.toLower()),
          normalName(normalizeCompanyName(customer.name))
    {
    }
    QString lowerName;
    QString lowerEmail;
    QString normalName;
};

bool matches(const CustomerForms& c, const PickerQuery& q)
{
    if (q.trimmed.isEmpty())
        return true;
    if (c.lowerName.contains(q.lower) || c.lowerEmail.contains(q.lower))
        return true;
    return !q.normal.isEmpty() && c.normalName.contains(q.normal);
}

int score(const Customer& customer, const CustomerForms& c, const PickerQuery& q)
{
    int total = 10 * customerCompletenessScore(customer);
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
    if (isPlaceholderEmail(customer.email))
        total -= 50;
    return total;
}

} // namespace

bool customerPickerMatchesQuery(const Customer& customer, const QString& query)
{
    return matches(CustomerForms(customer), PickerQuery(query));
}

int customerPickerScore(const Customer& customer, const QString& query)
{
    return score(customer, CustomerForms(customer), PickerQuery(query));
}

QList<Customer> rankCustomerPickerOptions(const QList<Customer>& customers, const QString& query)
{
    const PickerQuery q(query);
    struct Ranked {
        int score;
        QString lowerName;
        const Customer* customer;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(customers.size());
    for (const Customer& customer : customers) {
        CustomerForms forms(customer);
        if (matches(forms, q))
            ranked.push_back({score(customer, forms, q), std::move(forms.lowerName), &customer});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.lowerName < b.lowerName;
    });
    QList<Customer> out;
    out.reserve(qsizetype(ranked.size()));
    for (const Ranked& r : ranked)
        out.append(*r.customer);
    return out;
}

} // namespace quorvane
