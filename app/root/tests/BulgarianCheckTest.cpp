// The check of Bulgarian screens on its own: which literals of a source are a pair's English, and
// which shown texts it refuses.
#include "BulgarianCheck.h"

#include "testing/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace quorvane::testing;
using namespace Qt::StringLiterals;

namespace {

// Feeds one source text through englishOfPairs and checks the three lists it fills, including the
// literals that must stay out of them.
TEST(BulgarianCheck, readsThePairsOfASourceHoweverTheyAreSpelled)
{
    const QString source = QString::fromUtf8(R"cpp(
constexpr TextPair kTitle{"Repair history", "История на ремонтите"};
constexpr TextPair kSame{"GPS", "GPS"};
QUORVANE_ENUM_TABLE(T, (a, label("Driving License", "Шофьорска книжка")));
QString x = pick(language, "Sent", "Изпратено");
QString y = strings({"Theme", "Тема"});
QString z = s.isEnglish() ? QStringLiteral("Removed %1 from team").arg(name) : QStringLiteral("%1 е премахнат").arg(name);
QString w = u"Fuel used: "_s + value; // "Comment", "Коментар"
const Row rows[] = {{u"Bulgaria"_s, u"BGR"_s, u"BG"_s, u"България"_s}};
constexpr TextPair kJoined{"A long text "
                           "in two parts", "Дълъг текст "
                                           "на две части"};
constexpr TextPair kUnit{" km", " км"};
f('"', "not a pair");
)cpp");
    const SourcePairs pairs = englishOfPairs(source);
    // In source order. "GPS" is left out because its second literal has no Cyrillic, "BG" because
    // it is a short code in capitals, and the "Comment" pair because it stands in a source
    // comment. The quote inside a character literal must not open a string.
    EXPECT_EQ(pairs.exact, (QStringList{u"Repair history"_s, u"Driving License"_s, u"Sent"_s, u"Theme"_s, u"A long text in two parts"_s}));
    // The blank before "km" makes it a fragment, but the text is stored trimmed.
    EXPECT_EQ(pairs.fragments, QStringList{u"km"_s});
    // The .arg(name) call between the two literals still counts as part of the pair's separator.
    EXPECT_EQ(pairs.patterns, QStringList{u"Removed %1 from team"_s});
}

TEST(BulgarianCheck, refusesTheProductsEnglishTextsAndEnglishDates)
{
    QElapsedTimer clock;
    clock.start();
    const BulgarianCheck check(sourceDir() + u"/app"_s);
    std::fprintf(stderr, "%lld English texts read in %lld ms\n", static_cast<long long>(check.englishTexts()),
        static_cast<long long>(clock.elapsed()));
    // Guards the cases below: with no sources found, the texts expected to pass would pass for the
    // wrong reason.
    EXPECT_GT(check.englishTexts(), 1000);
    const struct {
        const char* text;
        // True when whyRefused must give a reason, false when it must return an empty string.
        bool refused;
    } cases[] = {
        {"Repair history", true},
        {"История на ремонтите", false},
        {"Ivan Petrov: Weekly driving exceeded 56 hours.", true},
        {"132.5 km", true},
        {"1 Dec 2026", true},
        {"1 дек 2026 г.", false},
        {"3/1/2027 13:29", true},
        {"01.03.2027 13:29", false},
        {"04.03 11:00 EET (UTC+2)", false},
        {"1,200.00 EUR", false},
        {"132,5 км", false},
        {"0.25 EUR/km", true},
        {"1:29 PM", true},
        {"CB1234AB", false},
        {"BG", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!check.whyRefused(QString::fromUtf8(c.text)).isEmpty(), c.refused) << c.text << ": "
            << check.whyRefused(QString::fromUtf8(c.text)).toStdString();
    // Data typed by the test is no text of the product's: "Sweep Haulage" is a company's name.
    EXPECT_TRUE(check.refused({u"Sweep Haulage"_s, u"Repair history"_s}, {u"Sweep Haulage"_s}).size() == 1);
    // A name with English words and a search typed as its start, whichever the set gives first.
    for (int i = 0; i < 20; ++i) {
        // The fillers vary the set's size and so may change its iteration order. Replacing "Vol"
        // first would leave "vo trucks" to be judged; with the longest first, only "Изтрий: …"
        // remains.
        QSet<QString> typed{u"Vol"_s, u"Volvo trucks"_s};
        for (int j = 0; j < i; ++j)
            typed.insert(u"filler %1"_s.arg(j));
        EXPECT_TRUE(check.refused({u"Изтрий: Volvo trucks"_s}, typed).isEmpty()) << i;
    }
    clock.restart();
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << u"Текст номер %1 от екрана"_s.arg(i);
    // An accepted text passes through every lookup and expression before whyRefused returns, so
    // these texts time the longest path. The time is printed, not checked.
    EXPECT_TRUE(check.refused(many, {}).isEmpty());
    std::fprintf(stderr, "300 texts judged in %lld ms\n", static_cast<long long>(clock.elapsed()));
}

} // namespace
