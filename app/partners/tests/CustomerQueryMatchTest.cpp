#include "partners/api/CustomerQueryMatch.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

Customer matchedCustomer(const char* name, const char* email)
{
    return Customer{.id = u"c-1"_qs, .name = QString::fromUtf8(name), .email = QString::fromUtf8(email)};
}

} // namespace

TEST(CustomerQueryMatch, NameEmailAndNormalisedName)
{
    const struct {
        const char* name;
        const char* email;
        const char* query;
        bool matches;
    } cases[] = {
        {"Acme Logistics", "office@acme.bg", "", true},
        {"Acme Logistics", "office@acme.bg", "LOGIST", true},
        {"Acme Logistics", "office@acme.bg", "office@", true},
        {"Acme Logistics", "office@acme.bg", "Trans", false},
        // Cyrillic look-alike capitals: neither the name nor the e-mail holds the Latin query.
        {"АВС ТРАНС ЕООД", "info@firm.bg", "abc", true},
        {"Транспорт Иванов", "ivanov@mail.bg", "транс", true},
        {"Транспорт Иванов", "ivanov@mail.bg", "ТРАНС", true},
        // A query of punctuation only normalises to nothing and finds nobody by the name form.
        {"АВС ТРАНС ЕООД", "info@firm.bg", "--", false},
        // The legal form is no part of the normalised name.
        {"Acme", "a@b.bg", "acme ood", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(customerMatchesQuery(matchedCustomer(c.name, c.email), QString::fromUtf8(c.query)), c.matches)
            << c.name << " / " << c.query;
    }
}
