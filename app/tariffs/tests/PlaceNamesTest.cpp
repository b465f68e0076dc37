// Place names as tariffs, stops and workbooks write them: folding, aliases, prefixes, qualifiers,
// destination keys, the plants of loading addresses, locality candidates, suggested names and the
// regions an address states.

#include "core/enums/EnumSupport.h"
#include "tariffs/logic/PlaceNames.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// One row of a table: the text given and the text wanted, both in UTF-8 so that Cyrillic can stand
// in the source. The tests turn them into QString with fromUtf8 before comparing.
struct TextCase {
    const char* input;
    const char* expected;
};

TEST(PlaceNamesTest, FoldCanonicalStripAndKeyFollowTheirTables)
{
    // Folding lowercases, transliterates Cyrillic, drops accents and turns punctuation and
    // repeated blanks into one space: "  Sofia--Grad  " gives "sofia grad". The Ş of "Şumen" is
    // lost instead of becoming an s, hence "umen"; the database's key has to agree on this.
    const TextCase folds[] = {
        {"Велико Търново", "veliko tarnovo"},
        {"Şumen", "umen"},
        {"  Sofia--Grad  ", "sofia grad"},
        {"Щръклево, ЖК Юг", "shtraklevo zhk yug"},
        {"Élin Pélin", "elin pelin"},
    };
    for (const TextCase& c : folds)
        EXPECT_EQ(foldPlaceName(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;

    // Aliases apply to the full folded name, not to a word inside it: "Sofia" becomes "sofiya",
    // while "Sofia Grad" keeps its "sofia".
    const TextCase canonicals[] = {
        {"V. Tarnovo", "veliko tarnovo"},
        {"Veliko Tarnovo", "veliko tarnovo"},
        {"Sofia Grad", "sofia grad"},
        {"Sofia", "sofiya"},
        {"София", "sofiya"},
        {"Казанлък", "kazanlak"},
        {"Kazanluk", "kazanlak"},
    };
    for (const TextCase& c : canonicals)
        EXPECT_EQ(canonicalPlaceName(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;

    // Stripping keeps script and case. A place-type word goes when it stands apart, so "София -
    // град" is cut to "София" but "Sofiagrad" stays whole.
    const TextCase strips[] = {
        {"с. Бело поле", "Бело поле"},
        {"София - град", "София"},
        {"Mirovo (Sofia)", "Mirovo"},
        {"Selo Mirovo", "Mirovo"},
        {"Sofiagrad", "Sofiagrad"},
        {"ГР. Стара Загора", "Стара Загора"},
        {"Град Ямбол", "Ямбол"},
    };
    for (const TextCase& c : strips)
        EXPECT_EQ(stripPlaceName(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;

    EXPECT_EQ(placeQualifier(u"Mirovo (Sofia)"_qs), std::optional<QString>(u"sofiya"_qs));
    // Empty brackets give no qualifier at all, not an empty one.
    EXPECT_EQ(placeQualifier(u"Mirovo ()"_qs), std::nullopt);

    // The key joins the stripped, canonical name with the canonical qualifier: "с. Мирово (София)"
    // gives "mirovo" and "sofiya", so "mirovo (sofiya)", the same key as its Latin spelling.
    const TextCase keys[] = {
        {"Mirovo (Sofia)", "mirovo (sofiya)"},
        {"с. Мирово (София)", "mirovo (sofiya)"},
        {"гр. Стара Загора", "stara zagora"},
        {"St Zagora", "stara zagora"},
        {"Mirovo", "mirovo"},
    };
    for (const TextCase& c : keys)
        EXPECT_EQ(baumitDestinationKey(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PlaceNamesTest, PlantsOfSitesAndLoadingAddresses)
{
    struct PlantCase {
        const char* address;
        std::optional<BaumitPlant> site;
        std::optional<BaumitPlant> loading;
    };
    const PlantCase cases[] = {
        {"Завод Баумит, гр. Елин Пелин", BaumitPlant::elinPelin, BaumitPlant::elinPelin},
        // Both named: the site check prefers Elin Pelin, a loading address names neither.
        {"Ямбол / Елин Пелин", BaumitPlant::elinPelin, std::nullopt},
        // A plain substring for sites; loading addresses need whole words.
        {"Ямболска 5, София", BaumitPlant::yambol, std::nullopt},
        {"Промишлена зона, Ямбол", BaumitPlant::yambol, BaumitPlant::yambol},
        {"Sofia, Mladost 1", std::nullopt, std::nullopt},
    };
    for (const PlantCase& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(plantOfSiteAddress(address), c.site) << c.address;
        EXPECT_EQ(plantOfLoadingAddress(address), c.loading) << c.address;
    }
}

TEST(PlaceNamesTest, CandidatesSuggestedNamesAndRegionHints)
{
    // Street and region parts give no candidate, and the result is folded but not aliased:
    // "sofia", not "sofiya". The postcode 1000 is dropped, while a "gr" without its dot stays in
    // the name.
    EXPECT_EQ(placeCandidatesOf(u"ул. Роза 5, гр. Казанлък, обл. Стара Загора"_qs), QStringList{u"kazanlak"_qs});
    EXPECT_EQ(placeCandidatesOf(u"Sofia, bul. Bulgaria 1"_qs), QStringList{u"sofia"_qs});
    EXPECT_EQ(placeCandidatesOf(u"1000 gr Sofia"_qs), QStringList{u"gr sofia"_qs});
    EXPECT_EQ(placeCandidatesOf(u"Горно Мирово, Bulgaria"_qs), QStringList{u"gorno mirovo"_qs});

    // A region becomes the bracketed qualifier when "обл." marks it; a bare "Стара Загора" after
    // the village is left out. A street alone gives an empty name.
    const TextCase extracted[] = {
        {"ул. Роза 5, с. Мирово, обл. Стара Загора, България", "Мирово (Стара Загора)"},
        {"с. Мирово, Стара Загора", "Мирово"},
        {"1000 София, ж.к. Младост", "София"},
        {"ул. Роза 5", ""},
    };
    for (const TextCase& c : extracted)
        EXPECT_EQ(extractPlaceName(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;

    // Hints are not made unique: the brackets and the "obl." part each add "sofiya".
    EXPECT_EQ(regionHintsOfAddress(u"Mirovo (Sofia), obl. Sofia, Bulgaria"_qs), (QStringList{u"sofiya"_qs, u"sofiya"_qs}));
    EXPECT_EQ(regionHintsOfAddress(u"Sofia oblast"_qs), QStringList{u"sofiya"_qs});
    EXPECT_TRUE(regionHintsOfAddress(u"Gabrovo 5300"_qs).isEmpty());
    EXPECT_EQ(regionHintsOfAddress(u"Могила (Шумен)"_qs), QStringList{u"shumen"_qs});

    EXPECT_TRUE(containsAsWords(u"gorno mirovo"_qs, u"mirovo"_qs));
    EXPECT_FALSE(containsAsWords(u"mirovoto"_qs, u"mirovo"_qs));
}

} // namespace
} // namespace quorvane
