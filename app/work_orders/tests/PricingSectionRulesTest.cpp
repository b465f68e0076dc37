// The pricing section's rules: the route's kilometres, the amount fields' text forms, when the
// kilometres follow the calculated route, and what a remembered route price changes.

#include "core/runtime/ProviderContainer.h"
#include "testing/TestSupport.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/PricingSectionRules.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the pricing rules as plain functions over tables of cases, and the applying of a
// remembered price on a real pricing notifier. In the tables an empty optional means "leave the
// field alone", while a value, even an empty text, means "write this". applyRoutePriceSuggestion()
// has two results that are checked separately: the notifier's state and the texts for the fields.
// The two may differ for a while, as with kilometres rounded in the field, until
// syncedAmountText() brings the field in line.
ActivityFormRow legOf(std::optional<double> metres)
{
    ActivityFormRow row;
    row.distanceToNext = metres;
    return row;
}

TEST(PricingSectionRulesTest, RouteKilometersAddTheLegsAndSkipMissingOnes)
{
    // No legs give a plain zero, the value on which distanceAutoFill() fills nothing.
    EXPECT_EQ(routeKilometers({}), 0.0);
    // Metres in, kilometres out: 80 + 40.5 = 120.5, the leg without a distance adding nothing.
    EXPECT_DOUBLE_EQ(routeKilometers({legOf(80'000), legOf(std::nullopt), legOf(40'500)}), 120.5);
}

TEST(PricingSectionRulesTest, AmountFieldsTakeTheirTextForm)
{
    struct Case {
        const char* what;
        AmountFieldKind kind;
        double value;
        QString text;
        bool focused;
        // No value keeps the field as it is; an empty string clears it. The first two cases differ
        // in just this.
        std::optional<QString> wanted;
    };
    const auto money = AmountFieldKind::money;
    const auto km = AmountFieldKind::kilometers;
    // Money is compared by its text, so "1200" becomes "1200.00"; kilometres are compared by their
    // value, so "120.50" stays for 120.5. The binary double nearest 2.675 lies slightly below it
    // and would round to 2.67; rounding its shortest decimal text gives 2.68.
    const std::vector<Case> cases{
        {"a zero amount leaves the field empty", money, 0, u""_qs, false, std::nullopt},
        {"a zero amount empties a field with another text", money, 0, u"abc"_qs, false, u""_qs},
        {"a typed zero stays, in two decimals", money, 0, u"0"_qs, false, u"0.00"_qs},
        {"a typed money amount gets two decimals on leaving", money, 1200, u"1200"_qs, false, u"1200.00"_qs},
        {"a comma is read and rewritten", money, 12.5, u"12,5"_qs, false, u"12.50"_qs},
        {"half away from zero on the shortest text", money, 2.675, u""_qs, false, u"2.68"_qs},
        {"nothing while the field has focus", money, 1200, u"1200"_qs, true, std::nullopt},
        {"whole kilometres show without .0", km, 120.0, u""_qs, false, u"120"_qs},
        {"typed kilometres that read as the value stay", km, 120.5, u"120.50"_qs, false, std::nullopt},
        {"other kilometres are replaced", km, 120.6, u"121"_qs, false, u"120.6"_qs},
        {"an unchanged text is left", money, 5, u"5.00"_qs, false, std::nullopt},
    };
    // The case's name is printed with a failure, and EXPECT lets the remaining cases run.
    for (const Case& c : cases)
        EXPECT_EQ(syncedAmountText(c.kind, c.value, c.text, c.focused), c.wanted) << c.what;
}

TEST(PricingSectionRulesTest, KilometersFollowTheRouteUntilTheUserTypesOwn)
{
    struct Case {
        const char* what;
        DistanceAutoFillInput input;
        // Whole kilometres to write into the field, or nothing when it must be left alone.
        std::optional<qint64> written;
    };
    auto perKm = [](double total, double route, QString text, std::optional<qint64> last, bool focused = false) {
        DistanceAutoFillInput in;
        in.pricingType = PricingType::kilometerBased;
        in.totalKilometers = total;
        in.routeKilometers = route;
        in.fieldText = std::move(text);
        in.lastAutoDistance = last;
        in.fieldFocused = focused;
        return in;
    };
    // Same input as the first case except for the pricing type, so the type alone is what stops
    // the fill.
    DistanceAutoFillInput fixed = perKm(0, 120.5, u""_qs, std::nullopt);
    fixed.pricingType = PricingType::rateBased;
    // The last written value tells a filled distance from a typed one. With 121 in the form and
    // 121 written last, the route's 130.4 replaces it by 130; with 125 in the form and nothing
    // written, 125 is the user's and stays. A total of 0 with an empty text counts as cleared and
    // is filled again.
    const std::vector<Case> cases{
        {"empty kilometres take the rounded route", perKm(0, 120.5, u""_qs, std::nullopt), 121},
        {"a route change follows the last written value", perKm(121, 130.4, u"121"_qs, 121), 130},
        {"a typed distance is kept", perKm(125, 130.4, u"125"_qs, std::nullopt), std::nullopt},
        {"a cleared field takes the route again", perKm(0, 130.4, u""_qs, std::nullopt), 130},
        {"no fill while the field has focus", perKm(0, 120.5, u""_qs, std::nullopt, true), std::nullopt},
        {"no fill without a route", perKm(0, 0, u""_qs, std::nullopt), std::nullopt},
        {"no fill when the field already shows it", perKm(0, 120.4, u"120"_qs, std::nullopt), std::nullopt},
        {"a fixed price never fills", fixed, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distanceAutoFill(c.input), c.written) << c.what;
}

class AppliedSuggestionTest : public ::testing::Test {
protected:
    // The order of the members matters: the account container is built on app and the notifier on
    // account, and destruction runs the other way round.
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    EditorPricingNotifier pricing{account};

    static RoutePriceHistoryEntry entry(const char* type, double price, std::optional<double> perKm = std::nullopt,
        std::optional<double> km = std::nullopt)
    {
        // The braces zero the plain fields, so whatever a test does not pass has a defined value.
        RoutePriceHistoryEntry e{};
        e.pricingType = QString::fromLatin1(type);
        e.price = price;
        e.currency = u"BGN"_qs;
        e.pricePerKm = perKm;
        e.totalKilometers = km;
        return e;
    }
};

TEST_F(AppliedSuggestionTest, AFixedPriceSetsTypeCurrencyAndAmount)
{
    // Starting from the other type shows that the suggestion itself switches it.
    pricing.setPricingType(PricingType::kilometerBased);
    const AppliedPriceTexts texts = applyRoutePriceSuggestion(pricing, RoutePriceSuggestionKind::standardSupplier,
        entry("rateBased", 1234.5));
    const PricingConfiguration p = pricing.state();
    EXPECT_EQ(p.pricingType, PricingType::rateBased);
    EXPECT_EQ(p.currency, u"BGN"_qs);
    EXPECT_EQ(p.ratePrice, 1234.5);
    EXPECT_EQ(p.calculatedTotal, 1234.5);
    EXPECT_EQ(texts.fixedPrice, u"1234.50"_qs);
    // A fixed price brings no text for the kilometres, so that field is not rewritten.
    EXPECT_FALSE(texts.kilometers);
}

TEST_F(AppliedSuggestionTest, AnyOtherTypeIsPerKilometreAndItsPriceIsNotUsed)
{
    // The type is deliberately one that is not known, and the price of 999 must turn up nowhere:
    // ratePrice stays 0.
    const AppliedPriceTexts texts = applyRoutePriceSuggestion(pricing, RoutePriceSuggestionKind::standardSupplier,
        entry("kilometerBasedSomething", 999, 1.25, 120.6));
    const PricingConfiguration p = pricing.state();
    EXPECT_EQ(p.pricingType, PricingType::kilometerBased);
    EXPECT_EQ(p.pricePerKilometer, 1.25);
    EXPECT_EQ(p.totalKilometers, 120.6) << "the exact distance is kept";
    EXPECT_EQ(p.ratePrice, 0.0);
    EXPECT_EQ(texts.kilometers, u"121"_qs) << "the field shows it rounded";
    EXPECT_EQ(texts.rate, u"1.25"_qs);
    // "121" does not read as 120.6, so the field is rewritten with the exact distance.
    EXPECT_EQ(syncedAmountText(AmountFieldKind::kilometers, p.totalKilometers, *texts.kilometers, false), u"120.6"_qs)
        << "the next synchronisation writes the exact distance";
}

TEST_F(AppliedSuggestionTest, ForwardedPricesGoToTheirSide)
{
    // The mode is switched on before the prices arrive, and the two suggestions then fill separate
    // sides without overwriting each other.
    pricing.setPricingForwarderMode(true);
    applyRoutePriceSuggestion(pricing, RoutePriceSuggestionKind::forwarderSupplier, entry("rateBased", 1000));
    const AppliedPriceTexts carrier = applyRoutePriceSuggestion(pricing, RoutePriceSuggestionKind::forwarderCarrier,
        entry("rateBased", 1200));
    const PricingConfiguration p = pricing.state();
    EXPECT_EQ(p.supplierPrice, 1000.0);
    EXPECT_EQ(p.clientPrice, 1200.0);
    // Supplier price minus client price: 1000 - 1200 = -200, so the result may be negative.
    EXPECT_EQ(p.profit, -200.0);
    EXPECT_EQ(carrier.carrierCost, u"1200.00"_qs);
    // The texts cover the side just applied; the supplier's field is left out of the second
    // answer.
    EXPECT_FALSE(carrier.supplierPrice);
}

// The custom-days fields: what is typed, and when a value set elsewhere replaces the field's text.
TEST(PricingSectionRulesTest, CustomDaysFieldsFollowTheFormWithoutFightingTheTyping)
{
    EXPECT_EQ(customDaysFromText(u"75"_qs), 75);
    EXPECT_EQ(customDaysFromText(u"075"_qs), 75);
    EXPECT_EQ(customDaysFromText(u""_qs), std::nullopt);
    // Twenty nines exceed the largest 64-bit whole number, which has 19 digits; the result is no
    // value, not a cut-off one.
    EXPECT_EQ(customDaysFromText(u"99999999999999999999"_qs), std::nullopt) << "too large for a whole number";

    struct Case {
        const char* what;
        std::optional<QString> choice;
        std::optional<qint64> days;
        QString text;
        std::optional<QString> wanted;
    };
    // The field shows days only under the choice "custom"; under any other its wanted text is
    // empty, even if 60 is still stored. Typed text is compared by its number, so "075" stays for
    // 75, while 21 replaces "60".
    const Case cases[] = {
        {"a loaded order's custom days fill the empty field", u"custom"_qs, 60, u""_qs, u"60"_qs},
        {"the field already shows the days", u"custom"_qs, 60, u"60"_qs, std::nullopt},
        {"a leading zero as typed stays", u"custom"_qs, 75, u"075"_qs, std::nullopt},
        {"a fixed period empties the field", u"45"_qs, std::nullopt, u"60"_qs, u""_qs},
        {"stale days of a fixed period are not shown", u"90"_qs, 60, u""_qs, std::nullopt},
        {"custom without days empties a stale text", u"custom"_qs, std::nullopt, u"12"_qs, u""_qs},
        {"days moved in by the forwarder switch replace the text", u"custom"_qs, 21, u"60"_qs, u"21"_qs},
        {"no choice at all leaves an empty field alone", std::nullopt, std::nullopt, u""_qs, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(syncedCustomDaysText(c.choice, c.days, c.text), c.wanted) << c.what;
}

} // namespace
} // namespace quorvane
