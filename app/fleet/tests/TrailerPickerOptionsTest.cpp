// The trailer field's entries: "No trailer" first, the customer's saved trailers, the fleet's
// trailers and the other saved ones without repeated plates,
// what each text offers, the one-line label, and what a typed text reports.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/TrailerPickerOptions.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks how the trailer field's entries are built, narrowed by a text, labelled and matched to a
// typed plate, with plain records and no widgets or backend. The helpers make fleet and saved
// trailers, buildTrailerOptions merges them into one list, and the other functions work on that
// list or its entries. Throughout, plates are compared regardless of blanks, letter case and
// Cyrillic look-alikes, while an entry keeps the writing of the record it came from.
Truck trailer(const char* id, const char* plate, std::optional<QString> make = {}, std::optional<QString> model = {})
{
    Truck t;
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromUtf8(plate);
    t.vehicleType = u"trailer"_qs;
    t.make = std::move(make);
    t.model = std::move(model);
    return t;
}

// Written with a small t, while the entry itself reads "No Trailer"; the typed texts below cover
// both spellings and the Bulgarian one.
constexpr TextPair kNoTrailer{"No trailer", "Няма ремарке"};

QStringList plates(const QList<TrailerOption>& options)
{
    QStringList out;
    for (const TrailerOption& option : options)
        out.append(option.plateNumber);
    return out;
}

TEST(TrailerPickerOptionsTest, EntriesOffersLabelsAndTypedTexts)
{
    // A repeat of a plate in other letters (Cyrillic look-alikes, blanks) is one entry, the first.
    const QList<TrailerOption> options = buildTrailerOptions({}, {trailer("t1", "PB 1000 AA", u"Schmitz"_qs, u"Cargobull"_qs),
        trailer("t2", "PB 2000 BB", u"Krone"_qs), trailer("t3", "РВ1000АА")}, std::nullopt);
    // t3 is "PB 1000 AA" again in Cyrillic letters without blanks, so t1 stays, t3 is dropped and
    // the list has three entries.
    EXPECT_EQ(plates(options), (QStringList{u"No Trailer"_qs, u"PB 1000 AA"_qs, u"PB 2000 BB"_qs}));
    EXPECT_TRUE(options[0].isNone);
    EXPECT_EQ(options[1].trailerId, u"t1"_qs);

    // A text may match part of a plate, the make or the model. "NO TRAILER please" still offers
    // the first entry although it is longer than that entry's text, and "zz" offers nothing, not
    // even "No Trailer".
    const struct {
        const char* text;
        QStringList offered;
    } offers[] = {
        {"", {u"No Trailer"_qs, u"PB 1000 AA"_qs, u"PB 2000 BB"_qs}},
        {"no", {u"No Trailer"_qs}},
        {"NO TRAILER please", {u"No Trailer"_qs}},
        {"pb", {u"PB 1000 AA"_qs, u"PB 2000 BB"_qs}},
        {"pb2000", {u"PB 2000 BB"_qs}},
        {"krone", {u"PB 2000 BB"_qs}},
        {"cargo", {u"PB 1000 AA"_qs}},
        {"zz", {}},
    };
    for (const auto& c : offers)
        EXPECT_EQ(plates(offeredTrailerOptions(options, QString::fromUtf8(c.text))), c.offered) << c.text;

    // A trailer type takes the place of the make in the brackets, so "Tilt" is shown and "Krone"
    // is not; with no details the brackets go too.
    const struct {
        TrailerOption option;
        const char* label;
    } labels[] = {
        {TrailerOption::none(), "No Trailer"},
        {options[1], "PB 1000 AA (Schmitz Cargobull)"},
        {options[2], "PB 2000 BB (Krone)"},
        {TrailerOption{.plateNumber = u"CA 1 XX"_qs, .trailerType = u"Tilt"_qs, .make = u"Krone"_qs}, "CA 1 XX (Tilt)"},
        {TrailerOption{.plateNumber = u"CA 2 XX"_qs}, "CA 2 XX"},
    };
    for (const auto& c : labels)
        EXPECT_EQ(c.option.label(), QString::fromUtf8(c.label));

    // An empty TrailerPick reports that there is no trailer, while nullopt reports nothing at all.
    // Only a whole plate finds a fleet trailer: "PB 2000" is offered t2 in the list but is
    // reported as plain text without an id. Unmatched text is passed on as typed, leading blank
    // included.
    const struct {
        const char* typed;
        std::optional<TrailerPick> reported;
    } typed[] = {
        {"", TrailerPick{}},
        {"pb2000bb", TrailerPick{u"t2"_qs, u"PB 2000 BB"_qs}},
        {"РВ 1000 АА", TrailerPick{u"t1"_qs, u"PB 1000 AA"_qs}},
        {" CA 1234 XX", TrailerPick{std::nullopt, u" CA 1234 XX"_qs}},
        {"PB 2000", TrailerPick{std::nullopt, u"PB 2000"_qs}},
        {"No trailer", std::nullopt},
        {"Няма ремарке", std::nullopt},
        {"No Trailer", std::nullopt},
    };
    for (const auto& c : typed)
        EXPECT_EQ(trailerPickForText(options, QString::fromUtf8(c.typed), kNoTrailer), c.reported) << c.typed;
}

CustomerTrailer savedTrailer(const char* id, const char* customer, const char* plate, const char* trailerId = nullptr)
{
    // Without a trailerId the field stays as jsonDefaults left it, which makes a saved trailer
    // that is not linked to the fleet.
    CustomerTrailer t = CustomerTrailer::jsonDefaults();
    t.id = QString::fromLatin1(id);
    t.customerId = QString::fromLatin1(customer);
    t.plateNumber = QString::fromUtf8(plate);
    if (trailerId)
        t.trailerId = QString::fromLatin1(trailerId);
    return t;
}

// The customer's saved trailers come first and starred, then the fleet's, then everyone else's
// saved ones; the first entry of a plate wins, however it is written.
TEST(TrailerPickerOptionsTest, TheCustomersSavedTrailersComeFirst)
{
    // s2 and s4 repeat the plate of fleet trailer t2, and s3 that of t9, each pair in the same or
    // another writing, so which entry survives shows the order of merging.
    const QList<CustomerTrailer> saved{savedTrailer("s1", "other", "CA 1111 AA"), savedTrailer("s2", "acme", "PB 2000 BB", "t2"),
        savedTrailer("s3", "acme", "cb3000cc"), savedTrailer("s4", "other", "pb 2000 bb")};
    const QList<Truck> fleet{trailer("t1", "PB 1000 AA"), trailer("t2", "PB 2000 BB"), trailer("t9", "CB 3000 CC")};
    struct Case {
        const char* what;
        std::optional<QString> customer;
        QStringList plates;
        QList<bool> starred;
    };
    // For acme, s2 and s3 come first with a star, then t1, as t2 and t9 repeat their plates, then
    // s1; s4 is a repeat as well. Without a customer the three fleet trailers come first and only
    // s1 is new among the saved ones.
    const Case cases[] = {
        {"the order's customer", u"acme"_qs, {u"No Trailer"_qs, u"PB 2000 BB"_qs, u"cb3000cc"_qs, u"PB 1000 AA"_qs, u"CA 1111 AA"_qs},
            {false, true, true, false, false}},
        {"no customer: the fleet, then every saved one", std::nullopt,
            {u"No Trailer"_qs, u"PB 1000 AA"_qs, u"PB 2000 BB"_qs, u"CB 3000 CC"_qs, u"CA 1111 AA"_qs}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const QList<TrailerOption> options = buildTrailerOptions(saved, fleet, c.customer);
        EXPECT_EQ(plates(options), c.plates) << c.what;
        QList<bool> starred;
        for (const TrailerOption& option : options)
            starred.append(option.prioritized);
        EXPECT_EQ(starred, c.starred) << c.what;
    }
    const QList<TrailerOption> options = buildTrailerOptions(saved, fleet, u"acme"_qs);
    EXPECT_EQ(options[1].trailerId, u"t2"_qs) << "a saved row linked to a fleet trailer keeps its id";
    EXPECT_EQ(options[1].customerTrailerId, u"s2"_qs);
    EXPECT_EQ(options[2].trailerId, std::nullopt) << "a saved plate of no fleet trailer";
    // Three fleet trailers and the "No Trailer" entry.
    EXPECT_EQ(buildTrailerOptions({}, fleet, std::nullopt).size(), 4) << "the vehicle forms: the fleet's trailers only";
}

} // namespace
} // namespace quorvane
