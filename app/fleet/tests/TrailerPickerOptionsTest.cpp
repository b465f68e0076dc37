// The trailer field's entries: "No trailer" first, the fleet's trailers without repeated plates,
// what each text offers, the one-line label, and what a typed text reports.

#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/TrailerPickerOptions.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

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
    const QList<TrailerOption> options = fleetTrailerOptions({trailer("t1", "PB 1000 AA", u"Schmitz"_qs, u"Cargobull"_qs),
        trailer("t2", "PB 2000 BB", u"Krone"_qs), trailer("t3", "РВ1000АА")});
    EXPECT_EQ(plates(options), (QStringList{u"No Trailer"_qs, u"PB 1000 AA"_qs, u"PB 2000 BB"_qs}));
    EXPECT_TRUE(options[0].isNone);
    EXPECT_EQ(options[1].trailerId, u"t1"_qs);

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

} // namespace
} // namespace quorvane
