#pragma once

// The one regular-expression policy of the document readers: patterns are written as ECMAScript
// patterns in non-Unicode mode and compiled into QRegularExpression without
// UseUnicodePropertiesOption, so that `\b`, `\w` and `\d` stay ASCII while `\p{L}` and `\p{N}`
// still work. Where PCRE2 differs from ECMAScript the pattern is rewritten:
//   - `\s` also matches ECMAScript's other white space (U+00A0, U+1680, U+2000 to U+200A, U+2028,
//     U+2029, U+202F, U+205F, U+3000, U+FEFF) and `\S` none of it;
//   - `$` matches at the very end only, never before a final line feed;
//   - `\uXXXX` names a code point.
// Case-insensitive patterns fold every letter that has a case, Cyrillic included.

#include <QRegularExpression>
#include <QString>

namespace quorvane {

enum class RegexCase { sensitive, insensitive };

// The PCRE2 form of an ECMAScript pattern. Throws ArgumentError for `\S` inside a character class,
// which has no PCRE2 form here.
QString ecmaToPcrePattern(const QString& pattern);

// The compiled pattern; ArgumentError when it does not compile.
QRegularExpression ecmaRegex(const QString& pattern, RegexCase letterCase = RegexCase::sensitive);

} // namespace quorvane
