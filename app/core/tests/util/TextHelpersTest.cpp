/*
 * Runs the text functions over literal inputs and compares whole results, mostly through local
 * tables walked by a loop that prints the failing row. Cyrillic and accented literals mostly pass
 * through one UTF-8 conversion, so the file has to stay saved as UTF-8. The name match and the
 * edit distance are also checked with their arguments swapped. The tests share no state and may
 * run in any order.
 */
#include "core/util/TextHelpers.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {
// An empty literal gives an empty but not null QString, so it is a different input from QString().
QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(TextHelpers, CleansStoredAndTypedText)
{
    EXPECT_EQ(trimToNull(std::nullopt), std::nullopt);
    EXPECT_EQ(trimToNull(utf8(" \t ")), std::nullopt);
    EXPECT_EQ(trimToNull(utf8(" a b ")), utf8("a b"));
    // The digits of the extension count too: 359, 88, 123, 456 and the last 7 run together behind
    // the plus.
    EXPECT_EQ(digitsAndPlusOnly(utf8("+359 (88) 123-456 ext. 7")), utf8("+359881234567"));
    EXPECT_EQ(collapseWhitespaceLower(utf8("  Hello \t  WORLD\n Ünï ")), utf8("hello world ünï"));
}

// What a form stores as it was typed: only a field left empty becomes none; spaces are kept as
// typed, not trimmed and not dropped.
TEST(TextHelpers, EmptyToNullDropsOnlyTheEmptyText)
{
    EXPECT_EQ(emptyToNull(QString()), std::nullopt);
    EXPECT_EQ(emptyToNull(utf8("")), std::nullopt);
    for (const char* kept : {" ", " \t ", "\n", " a b ", "0"})
        EXPECT_EQ(emptyToNull(utf8(kept)), std::optional<QString>(utf8(kept))) << '"' << kept << '"';
}

TEST(TextHelpers, SearchTextTurnsPunctuationIntoBlanks)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  Trans-Logistic, O.O.D.  ", "trans logistic o o d"},
        {"A\u2014B\u2019C\u00B4D`E'F\u2212G\u2010H\u2011I\u2012J\u2013K", "a b c d e f g h i j k"},
        {"x\\y|z/(a)[b]{c}_d;e:f", "x y z a b c d e f"},
        {"ЕТ \"Иван\"  Петров", "ет \"иван\" петров"}, // quotes are not separators
        {" ,.; ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeSearchText(utf8(c.in)), utf8(c.out)) << c.in;
}

TEST(TextHelpers, LooseNameMatch)
{
    // Neighbouring rows mark where a rule begins: two reordered words fail, three reordered words
    // pass, and two words pass out of place when one of them holds a digit.
    const struct {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"Trans Logistic OOD", "trans-logistic", true},       // prefix
        {"ABC", "ABC Ltd Sofia", true},                        // prefix
        {"Alpha Beta Gamma", "Gamma Alpha Beta Delta", true},  // three words, all contained
        {"Alpha Beta", "Beta Alpha Gamma", false},             // two words, no digits, no prefix
        {"Truck 12", "Volvo truck 12 red", true},              // a word with a digit
        {"Alpha, Beta", "alpha beta", true},                   // equal once normalised
        {"Beta", "Alpha Beta", false},
        {"Alpha Beta Gamma", "Alpha Beta", true},              // b is the prefix of a
        {"Alpha Beta Omega", "Alpha Gamma Beta Delta", false}, // a word missing
        {"", "Alpha", false},
        {"--", "--", false},                                   // no words at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looseNameMatch(utf8(c.a), utf8(c.b)), c.match) << c.a << " / " << c.b;
        // The answer may not depend on which side holds the shorter name.
        EXPECT_EQ(looseNameMatch(utf8(c.b), utf8(c.a)), c.match) << c.b << " / " << c.a;
    }
}

TEST(TextHelpers, WordsOfANameArePrefixedAndCheckedForDigits)
{
    EXPECT_EQ(searchWords(u"  Trans-Logistic,  OOD "), (QStringList{u"trans"_qs, u"logistic"_qs, u"ood"_qs}));
    EXPECT_TRUE(searchWords(u" -- ").isEmpty());

    // The empty list is a proper prefix of a non-empty one, yet looseNameMatch must refuse an
    // empty name, so the prefix test alone cannot decide a name match.
    const struct {
        QStringList shorter;
        QStringList longer;
        bool prefix;
    } prefixes[] = {
        {{u"abc"_qs}, {u"abc"_qs, u"ltd"_qs}, true},
        {{u"abc"_qs, u"ltd"_qs}, {u"abc"_qs, u"ltd"_qs}, false}, // the same length is no proper prefix
        {{u"ltd"_qs}, {u"abc"_qs, u"ltd"_qs}, false},            // the words must begin the longer list
        {{u"abc"_qs, u"ltd"_qs}, {u"abc"_qs}, false},
        {{}, {u"abc"_qs}, true},
    };
    for (const auto& c : prefixes)
        EXPECT_EQ(isProperWordPrefix(c.shorter, c.longer), c.prefix) << c.shorter.join(u' ').toStdString();

    EXPECT_TRUE(containsDigit(u"cb1234"));
    EXPECT_FALSE(containsDigit(u"\u0661\u0662")); // Arabic-Indic digits are not 0-9
    EXPECT_FALSE(containsDigit(u""));
}

TEST(TextHelpers, HtmlBecomesOneLineOfText)
{
    // A tag leaves a blank behind, so the words around it do not merge: "a<b>c</b>d" gives "a c
    // d". Line breaks in the source fold into the same single blank.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>a<br>b</p>", "a b"},
        {"<P>x<BR />y< br/>z</P>", "x y z"},
        {"a<b>c</b>d", "a c d"},
        {"line 1<br>\n\n  line 2", "line 1 line 2"},
        {"no tags", "no tags"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripHtmlToText(utf8(c.html)), utf8(c.text)) << c.html;
}

TEST(TextHelpers, LevenshteinCountsSingleCharacterEdits)
{
    // "kitten" becomes "sitting" by k to s, e to i and an added g. The Cyrillic row counts
    // characters, not UTF-8 bytes: four replacements, although the word takes eight bytes.
    const struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"kitten", "sitting", 3},
        {"CA1234AB", "CA1234AH", 1},
        {"иван", "ivan", 4},
        {"ab", "ba", 2}, // a swap is two edits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(levenshteinDistance(utf8(c.a), utf8(c.b)), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(levenshteinDistance(utf8(c.b), utf8(c.a)), c.distance) << c.b << " / " << c.a;
    }
}

TEST(TextHelpers, ListsJoinEachValueOnceAndCharactersFollowTheirTable)
{
    EXPECT_EQ(joinDistinctNonEmpty({utf8("CA1234AB"), utf8(""), utf8("CB5678BB"), utf8("CA1234AB")}), utf8("CA1234AB, CB5678BB"));
    // QString treats null and empty as equal, so this check accepts either.
    EXPECT_EQ(joinDistinctNonEmpty({utf8(""), utf8("")}), QString());
    EXPECT_EQ(joinDistinctNonEmpty({}), QString());
    // A character mapped to an empty string is removed, and one without an entry, such as the б
    // here, stays. The а in the table is Cyrillic and its replacement is the Latin letter.
    const QHash<QChar, QString> table{{QChar(u'ж'), utf8("zh")}, {QChar(u'ь'), QString()}, {QChar(u'а'), utf8("a")}};
    EXPECT_EQ(replaceCharacters(utf8("жаба, ь!"), table), utf8("zhaбa, !"));
    EXPECT_EQ(replaceCharacters(QString(), table), QString());
}
