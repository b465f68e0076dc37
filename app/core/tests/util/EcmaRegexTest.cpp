// The regular-expression policy against plain PCRE2 (a QRegularExpression of the same pattern
// text): each row is one place where the two differ, or where they must agree, so that a change of
// either side shows here.

#include "core/runtime/AppErrors.h"
#include "core/util/EcmaRegex.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

TEST(EcmaRegexTest, EachDifferenceFromPlainPcre)
{
    struct Case {
        const char* what;
        QString pattern;
        QString subject;
        RegexCase letterCase;
        bool policy;
        bool plain;
    };
    const auto cs = RegexCase::sensitive;
    const auto ci = RegexCase::insensitive;
    const QList<Case> cases = {
        // White space: ECMAScript's \s holds the no-break and the typographic spaces.
        {"no-break space", u"^a\\sb$"_s, u"a\u00a0b"_s, cs, true, false},
        {"narrow no-break space", u"a\\s+b"_s, u"a\u202fb"_s, cs, true, false},
        {"ideographic space", u"a\\sb"_s, u"a\u3000b"_s, cs, true, false},
        {"en quad to hair space", u"a\\s\\s\\sb"_s, u"a\u2000\u2005\u200ab"_s, cs, true, false},
        {"line and paragraph separators", u"a\\s\\sb"_s, u"a\u2028\u2029b"_s, cs, true, false},
        {"byte order mark", u"a\\sb"_s, u"a\ufeffb"_s, cs, true, false},
        {"ogham space and medium math space", u"a\\s\\sb"_s, u"a\u1680\u205fb"_s, cs, true, false},
        {"zero-width space is no space", u"a\\sb"_s, u"a\u200bb"_s, cs, false, false},
        {"\\S refuses the no-break space", u"a\\Sb"_s, u"a\u00a0b"_s, cs, false, true},
        {"\\s inside a class", u"a[\\s,]b"_s, u"a\u00a0b"_s, cs, true, false},
        // The end anchor: ECMAScript's $ never matches before a final line feed.
        {"$ before a final line feed", u"EUR$"_s, u"10,00 EUR\n"_s, cs, false, true},
        {"$ at the end", u"EUR$"_s, u"10,00 EUR"_s, cs, true, true},
        {"escaped $ stays a dollar", u"\\$5"_s, u"$5"_s, cs, true, true},
        {"$ in a class stays a dollar", u"[$]5"_s, u"$5"_s, cs, true, true},
        // \u escapes name code points.
        {"\\u escape", u"1[ \\u00a0]234"_s, u"1\u00a0234"_s, cs, true, false},
        // Alike on both sides: ASCII word characters, digits and boundaries, Unicode letter classes.
        {"\\d is ASCII", u"^\\d$"_s, u"\u0663"_s, cs, false, false},
        {"\\w is ASCII", u"^\\w+$"_s, u"Общо"_s, cs, false, false},
        {"\\b between Cyrillic letters is none", u"\\bщ"_s, u"Общо"_s, cs, false, false},
        {"\\b before an ASCII word", u"\\bStatement\\b"_s, u"Monthly Statement."_s, cs, true, true},
        {"\\p{L} is Unicode", u"^\\p{L}+$"_s, u"Общо"_s, cs, true, true},
        {"\\p{N} is Unicode", u"^\\p{N}$"_s, u"\u0663"_s, cs, true, true},
        // Letter case: folded for Cyrillic as for Latin when asked (PCRE2's UTF mode agrees).
        {"Cyrillic folded", u"Регистрационен номер"_s, u"РЕГИСТРАЦИОНЕН НОМЕР"_s, ci, true, true},
        {"Latin folded", u"\\bLicen[cs]e Plate\\b"_s, u"LICENSE PLATE"_s, ci, true, true},
        {"case kept by default", u"Регистрационен"_s, u"регистрационен"_s, cs, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ecmaRegex(c.pattern, c.letterCase).match(c.subject).hasMatch(), c.policy);
        const QRegularExpression plain(c.pattern,
            c.letterCase == ci ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
        EXPECT_EQ(plain.isValid() && plain.match(c.subject).hasMatch(), c.plain);
    }
}

TEST(EcmaRegexTest, PatternsWithoutPcreFormAreRefused)
{
    EXPECT_THROW(ecmaRegex(u"a[\\S]b"_s), ArgumentError);
    EXPECT_THROW(ecmaRegex(u"(unclosed"_s), ArgumentError);
}

} // namespace
} // namespace quorvane
