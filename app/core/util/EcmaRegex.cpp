/*
 * Rewrites an ECMAScript pattern to PCRE2 syntax in one left-to-right pass, then compiles the
 * result. The pass keeps one state, whether it is inside a character class, because the same
 * character or escape can need different output there. Both an unsupported escape and a failed
 * compilation surface as ArgumentError, so a caller of ecmaRegex gets a valid expression or an
 * exception.
 */
#include "core/util/EcmaRegex.h"

#include "core/runtime/AppErrors.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// ECMAScript's white space and line terminators beyond the ASCII ones that PCRE2's \s holds.
const QLatin1StringView ecmaExtraSpace("\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

bool isPatternHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString ecmaToPcrePattern(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size() + 16);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A lone backslash at the very end fails this test and is copied as it is; compilation
        // then rejects it.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            ++i;
            if (next == u's') {
                out += inClass ? u"\\s"_s + ecmaExtraSpace : u"[\\s"_s + ecmaExtraSpace + u"]"_s;
            } else if (next == u'S') {
                if (inClass)
                    throw ArgumentError(QStringLiteral("\\S inside a character class is not supported"));
                out += u"[^\\s"_s + ecmaExtraSpace + u"]"_s;
            } else if (next == u'u' && i + 4 < pattern.size() && isPatternHexDigit(pattern[i + 1]) && isPatternHexDigit(pattern[i + 2])
                && isPatternHexDigit(pattern[i + 3]) && isPatternHexDigit(pattern[i + 4])) {
                out += u"\\x{"_s + pattern.mid(i + 1, 4) + u"}"_s;
                i += 4;
            } else {
                // Both characters are copied together, so an escaped bracket or dollar never
                // reaches the tests below: a\$$ becomes a\$\z.
                out += c;
                out += next;
            }
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            // The negation mark passes as it is.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^')
                out += pattern[++i];
            continue;
        }
        out += c == u'$' ? u"\\z"_s : QString(c);
    }
    return out;
}

QRegularExpression ecmaRegex(const QString& pattern, RegexCase letterCase)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (letterCase == RegexCase::insensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression regex(ecmaToPcrePattern(pattern), options);
    if (!regex.isValid())
        throw ArgumentError(QStringLiteral("Invalid pattern %1: %2").arg(pattern, regex.errorString()));
    return regex;
}

} // namespace quorvane
