/*
 * Reduces company names, tax identifiers and e-mails to comparable forms and hashes these forms
 * into keyed tokens. The token functions at the end use the form functions before them: one
 * produces the tokens stored with a customer, the other the tokens a query asks for. A stored and
 * a query token can only meet when both sides use the same form and the same kind letter, so a
 * change to either belongs in both functions and leaves tokens already stored out of step.
 */
#include "domain/customers/CustomerMatchKeys.h"

#include "core/encryption/SearchTokenKey.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerSearch.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvane {

namespace {

// The kinds of the tokens of whole compared forms.
constexpr char kNameKeyTokenKind = 'k';
constexpr char kTaxIdentifierTokenKind = 'x';
constexpr char kEmailTokenKind = 'e';
// A customer's first word is stored under both this kind and the word kind; a loose query crosses
// the two.
constexpr char kFirstWordTokenKind = 'f';
constexpr char kWordTokenKind = 'w';

const QRegularExpression& eikPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{9}(\d{4})?$)"));
    return pattern;
}

bool isTaxSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || u == u'.' || u == u'-' || (u >= 0x2010 && u <= 0x2014);
}

QString emailForm(QStringView email)
{
    return email.trimmed().toString().toCaseFolded();
}

} // namespace

// The comparison is case-sensitive and needs the blank before the ending, so the text should
// already be lower-case Latin: "alfa ltd" gives "alfa", while "ltd" alone stays. Only one ending
// goes: "alfa ltd inc" gives "alfa ltd".
QString stripLegalFormSuffixes(QStringView text)
{
    static const QStringView endings[] = {u" ltd", u" llc", u" inc", u" ad", u" sa"};
    for (QStringView ending : endings) {
        if (text.endsWith(ending))
            return text.chopped(ending.size()).trimmed().toString();
    }
    return text.toString();
}

QString normalizeCompanyName(QStringView text)
{
    // Transliteration comes first because it yields the lower-case Latin endings that are
    // stripped: "Алфа ООД" becomes "alfa ltd", then "alfa".
    return stripLegalFormSuffixes(transliterateCyrillic(text)).trimmed();
}

QString companyNameKey(QStringView text)
{
    QString key = normalizeCompanyName(text);
    key.remove(u' ');
    return key;
}

bool sameCompanyName(QStringView a, QStringView b)
{
    // Blank names are refused before the keys are compared, since two blank names would share the
    // empty key and count as the same company.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    return companyNameKey(a) == companyNameKey(b);
}

std::optional<QString> eikFromBulgarianVat(QStringView text)
{
    const QString upper = text.trimmed().toString().toUpper();
    if (!upper.startsWith(QStringLiteral("BG")))
        return std::nullopt;
    // Only the outer blanks were trimmed, so separators among the digits make the match fail;
    // normalizeTaxIdentifier removes them before it calls this.
    QString rest = upper.mid(2);
    if (!eikPattern().match(rest).hasMatch())
        return std::nullopt;
    return rest;
}

std::optional<QString> normalizeTaxIdentifier(const std::optional<QString>& text)
{
    const std::optional<QString> trimmed = trimToNull(text);
    if (!trimmed)
        return std::nullopt;
    QString compact = *trimmed;
    compact.removeIf(isTaxSeparator);
    compact = compact.toUpper();
    if (compact.isEmpty())
        return std::nullopt;
    // This lets a VAT number equal an EIK: "bg 123-456-789" is compacted to "BG123456789" and
    // returned as "123456789". Other identifiers keep their prefix, so "de 12.34" gives "DE1234".
    if (std::optional<QString> eik = eikFromBulgarianVat(compact))
        return eik;
    return compact;
}

bool isEikShaped(const std::optional<QString>& text)
{
    return text && eikPattern().match(*text).hasMatch();
}

bool isPlaceholderEmail(QStringView email)
{
    const QString lower = email.trimmed().toString().toLower();
    return !lower.isEmpty() && lower.endsWith(placeholderEmailSuffix);
}

bool isRealEmail(QStringView email)
{
    // A blank address is neither real nor a placeholder.
    return !email.trimmed().isEmpty() && !isPlaceholderEmail(email);
}

void appendCustomerMatchTokens(const Customer& customer, SearchTokenHasher& hasher, std::vector<qint32>& out)
{
    if (!customer.name.trimmed().isEmpty())
        out.push_back(hasher.token(kNameKeyTokenKind, companyNameKey(customer.name)));
    const QStringList words = searchWords(customer.name);
    if (!words.isEmpty())
        out.push_back(hasher.token(kFirstWordTokenKind, words.first()));
    for (const QString& word : words)
        out.push_back(hasher.token(kWordTokenKind, word));
    // A VAT number "BG123456789" and an EIK "123456789" give the same token twice; duplicates are
    // left to the caller, and customerSearchTokens removes them.
    for (const std::optional<QString>* id : {&customer.vatNumber, &customer.eik}) {
        if (const std::optional<QString> normal = normalizeTaxIdentifier(*id))
            out.push_back(hasher.token(kTaxIdentifierTokenKind, *normal));
    }
    if (!customer.email.trimmed().isEmpty())
        out.push_back(hasher.token(kEmailTokenKind, emailForm(customer.email)));
}

std::vector<qint32> customerMatchQueryTokens(const CustomerMatchKeys& keys, SearchTokenHasher& hasher)
{
    std::vector<qint32> tokens;
    for (const QString& name : keys.names) {
        if (!name.trimmed().isEmpty())
            tokens.push_back(hasher.token(kNameKeyTokenKind, companyNameKey(name)));
    }
    // Two names match loosely only when the first word of one is a word of the other.
    for (const QString& name : keys.looseNames) {
        // For a query with the words alfa and trans this asks for alfa as a word and for alfa or
        // trans as a first word. A customer with the words trans and beta is found through its
        // first word, trans.
        const QStringList words = searchWords(name);
        if (!words.isEmpty())
            tokens.push_back(hasher.token(kWordTokenKind, words.first()));
        for (const QString& word : words)
            tokens.push_back(hasher.token(kFirstWordTokenKind, word));
    }
    for (const QString& id : keys.taxIdentifiers) {
        if (const std::optional<QString> normal = normalizeTaxIdentifier(id))
            tokens.push_back(hasher.token(kTaxIdentifierTokenKind, *normal));
    }
    for (const QString& email : keys.emails) {
        if (!email.trimmed().isEmpty())
            tokens.push_back(hasher.token(kEmailTokenKind, emailForm(email)));
    }
    sortDistinctTokens(tokens);
    return tokens;
}

} // namespace quorvane
