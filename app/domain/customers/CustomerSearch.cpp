/*
 * Decides whether a customer matches a typed text and builds the search tokens that let the
 * backend narrow the candidates first. Stored tokens come from the case-folded search fields, the
 * Latin form of the name and the match forms of CustomerMatchKeys. The query functions must fold
 * and tag their text just as the stored side does, or a matching customer would not be named by
 * its tokens.
 */
#include "domain/customers/CustomerSearch.h"

#include "core/encryption/SearchTokenKey.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerMatchKeys.h"

namespace quorvane {

namespace {

// The kind of the pieces of a name's Latin form.
constexpr char kLatinNameTokenKind = 'n';

// Latin form of a small Bulgarian Cyrillic letter; null for other characters. "ь" maps to the
// empty text.
const char16_t* latinForCyrillic(QChar c)
{
    // Only small letters are listed, so the caller lowers the text first. The empty text for "ь"
    // differs from null: it drops the letter, while null tells the caller to keep the character.
    switch (c.unicode()) {
    case u'а': return u"a";
    case u'б': return u"b";
    case u'в': return u"b";
    case u'г': return u"g";
    case u'д': return u"d";
    case u'е': return u"e";
    case u'ж': return u"zh";
    case u'з': return u"z";
    case u'и': return u"i";
    case u'й': return u"i";
    case u'к': return u"k";
    case u'л': return u"l";
    case u'м': return u"m";
    case u'н': return u"n";
    case u'о': return u"o";
    case u'п': return u"p";
    case u'р': return u"p";
    case u'с': return u"c";
    case u'т': return u"t";
    case u'у': return u"u";
    case u'ф': return u"f";
    case u'х': return u"h";
    case u'ц': return u"ts";
    case u'ч': return u"ch";
    case u'ш': return u"sh";
    case u'щ': return u"sht";
    case u'ъ': return u"a";
    case u'ь': return u"";
    case u'ю': return u"yu";
    case u'я': return u"ya";
    default: return nullptr;
    }
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

bool customerMatchesSearch(const Customer& customer, const QString& query)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return true;
    // The fields tested here and those hashed in customerSearchTokens belong together: a field
    // added only here could match a customer whose tokens do not hold the query.
    const auto has = [&needle](const QString& value) { return value.contains(needle, Qt::CaseInsensitive); };
    const auto hasOptional = [&has](const std::optional<QString>& value) { return value && has(*value); };
    return has(customer.name) || has(customer.email) || hasOptional(customer.phoneNumber)
        || hasOptional(customer.vatNumber) || hasOptional(customer.responsiblePerson) || hasOptional(customer.address)
        || hasOptional(customer.iban) || has(customer.id);
}

QString transliterateCyrillic(QStringView text)
{
    const QString lower = text.toString().toLower();
    QString latin;
    // The spare room is for letters that become several, such as "щ" to "sht"; longer results
    // still grow as needed.
    latin.reserve(lower.size() + 8);
    for (QChar c : lower) {
        if (const char16_t* mapped = latinForCyrillic(c))
            latin.append(QString::fromUtf16(mapped));
        else
            latin.append(c);
    }
    // The longer form goes first: replacing "ood" first would turn "eood" into "eltd", which no
    // longer ends in a known legal form.
    latin.replace(QStringLiteral("eood"), QStringLiteral("ltd"));
    latin.replace(QStringLiteral("ood"), QStringLiteral("ltd"));
    for (QChar& c : latin) {
        // Other characters become blanks and are not removed, so the words on either side stay
        // apart: "Ромб-ЕООД" goes through "pomb-eood" and "pomb-ltd" to "pomb ltd".
        if (!isAsciiLetterOrDigit(c) && c != u'_' && !c.isSpace())
            c = u' ';
    }
    return collapseWhitespaceLower(latin);
}

std::vector<qint32> customerSearchTokens(const Customer& customer, SearchTokenHasher& hasher)
{
    std::vector<qint32> tokens;
    const auto add = [&](const QString& text) { appendPieceTokens(hasher, kTextSearchTokenKind, text.toCaseFolded(), tokens); };
    for (const QString* text : {&customer.name, &customer.email, &customer.id})
        add(*text);
    for (const std::optional<QString>* text : {&customer.phoneNumber, &customer.vatNumber, &customer.responsiblePerson,
             &customer.address, &customer.iban})
        if (*text)
            add(**text);
    // The Latin pieces have their own kind, which keeps them apart from the pieces of the plain
    // texts.
    appendPieceTokens(hasher, kLatinNameTokenKind, transliterateCyrillic(customer.name), tokens);
    appendCustomerMatchTokens(customer, hasher, tokens);
    // The same piece can occur in several fields, so duplicates are removed once everything has
    // been added.
    sortDistinctTokens(tokens);
    return tokens;
}

std::optional<std::vector<qint32>> customerQueryTokens(SearchTokenHasher& hasher, QStringView text)
{
    return queryPieceTokens(hasher, kTextSearchTokenKind, text.toString().toCaseFolded());
}

std::optional<std::vector<qint32>> customerLatinNameQueryTokens(SearchTokenHasher& hasher, QStringView latinForm)
{
    // The text is used as it comes, without folding or transliteration, so the caller passes the
    // result of transliterateCyrillic.
    return queryPieceTokens(hasher, kLatinNameTokenKind, latinForm);
}

} // namespace quorvane
