// The readers of single members of the model's work-order answer: the repair of a cut-off
// answer, a stop's time, a street written as the company, and company names compared.

#include "extraction/TripReplyParsing.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// A legal form as a whole word: bounded by the text's ends, blanks or punctuation.
bool namesCompany(const QString& address)
{
    // The bounds are written as lookarounds because \b would fail after forms that end in a dot,
    // such as "e.K." before a blank. Matching respects case, so "AG" counts but "ag" does not.
    static const QRegularExpression legalForm(
        u"(?<![\\p{L}\\p{N}])(?:ЕООД|ООД|АД|ЕТ|СД|КД|GmbH|AG|KG|e\\.K\\.|OHG|Ltd|LLC|Inc|Corp|Co\\.|S\\.r\\.l\\.|S\\.p\\.A\\.|S\\.A\\.|S\\.L\\.|SARL|SA)(?![\\p{L}\\p{N}])"_s);
    return legalForm.match(address).hasMatch();
}

// Recognises a street by its opening word, by a street word anywhere in the text, or by a leading
// house number or postal code.
bool looksLikeStreet(const QString& company)
{
    if (company.isEmpty())
        return false;
    // The short entries end in a blank on purpose: "Am " matches "Am Hafen 3" but not a name like
    // "Amtrans".
    static const QStringList prefixes{u"УЛ."_s, u"ул."_s, u"УЛ "_s, u"ул "_s, u"БУЛ."_s, u"бул."_s, u"БУЛ "_s,
        u"бул "_s, u"ПЛ."_s, u"пл."_s, u"Ж.К."_s, u"ж.к."_s, u"ЖК."_s, u"жк."_s, u"Ж.К "_s, u"ж.к "_s, u"КВ."_s,
        u"кв."_s, u"КВ "_s, u"кв "_s, u"Am "_s, u"Im "_s, u"An "_s, u"Auf "_s, u"Zum "_s, u"Zur "_s, u"Via "_s,
        u"Viale "_s, u"Piazza "_s, u"Rue "_s, u"Avenue "_s, u"Boulevard "_s, u"Calle "_s, u"Avenida "_s};
    static const QStringList words{
        u"straße"_s, u"strasse"_s, u"str."_s, u"Str."_s, u"weg"_s, u"platz"_s, u"gasse"_s, u"allee"_s};
    static const QRegularExpression number(u"^\\d+\\s"_s);
    // Matches a country code with the postal code, as in "DE-10115 Berlin" or "BG1000 Sofia".
    static const QRegularExpression postal(u"^[A-Z]{2}-?\\d{4,5}\\s"_s);
    const QString upper = company.toUpper();
    for (const QString& prefix : prefixes) {
        if (upper.startsWith(prefix.toUpper()))
            return true;
    }
    const QString lower = company.toLower();
    for (const QString& word : words) {
        if (lower.contains(word.toLower()))
            return true;
    }
    return number.match(company).hasMatch() || postal.match(company).hasMatch();
}

} // namespace

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

std::optional<QString> nonBlankTrimmed(const std::optional<QString>& text)
{
    if (isBlank(text))
        return std::nullopt;
    return text->trimmed();
}

// Counts the brackets left open outside strings and appends closing ones. The result is not
// guaranteed to be valid JSON, so the caller has to parse it again.
QString repairTruncatedJson(const QString& text)
{
    bool inString = false;
    bool escape = false;
    int objects = 0;
    int lists = 0;
    for (const QChar c : text) {
        // Must come before the quote test: in \" the quote belongs to the string and does not end
        // it.
        if (escape) {
            escape = false;
            continue;
        }
        if (inString && c == u'\\') {
            escape = true;
        } else if (c == u'"') {
            inString = !inString;
        } else if (!inString) {
            // A stray closing bracket does not push a count below zero, because the counts serve
            // as lengths further down.
            if (c == u'{')
                ++objects;
            else if (c == u'}' && objects > 0)
                --objects;
            else if (c == u'[')
                ++lists;
            else if (c == u']' && lists > 0)
                --lists;
        }
    }
    const auto trimEnd = [](QString& s) {
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1).isSpace())
            --end;
        s.truncate(end);
    };
    QString result = text;
    trimEnd(result);
    if (inString)
        result += u'"';
    // A comma left at the cut would make the closed text invalid: {"a":1, becomes {"a":1 before
    // the bracket is added. Blanks are trimmed on each pass, as they can hide another separator.
    while (result.endsWith(u',') || result.endsWith(u':')) {
        result.chop(1);
        trimEnd(result);
    }
    result += QString(lists, u']');
    result += QString(objects, u'}');
    return result;
}

// Tries ISO 8601 first, then the printed date forms of readInvoiceDate with an optional clock
// time. Text that neither can read gives no time instead of an error.
std::optional<Instant> parseStopDateTime(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression dateOnly(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    if (std::optional<Instant> iso = Instant::parseIso(text)) {
        // A date alone is midnight of the local calendar.
        if (dateOnly.match(text).hasMatch())
            return Instant::fromLocalMicros(iso->microsSinceEpoch());
        return iso;
    }
    const std::optional<Instant> date = readInvoiceDate(text);
    if (!date)
        return std::nullopt;
    static const QRegularExpression clock(u"(\\d{1,2}):(\\d{2})(?::(\\d{2}))?"_s);
    const QRegularExpressionMatch time = clock.match(text);
    if (!time.hasMatch())
        return date;
    constexpr std::int64_t microsPerDay = std::int64_t(86400) * 1000000;
    const std::int64_t micros = date->microsSinceEpoch();
    // Rounds down to the start of the day. Plain division rounds towards zero, which would move a
    // moment before 1970 to the following midnight: for -1 the formula gives day -1, not day 0.
    const std::int64_t midnight = (micros >= 0 ? micros / microsPerDay : (micros - microsPerDay + 1) / microsPerDay)
        * microsPerDay;
    // For "08:30" this is 8 * 3600 + 30 * 60 = 30600. Absent seconds are an empty capture, which
    // reads as 0.
    const std::int64_t seconds =
        time.captured(1).toLongLong() * 3600 + time.captured(2).toLongLong() * 60 + time.captured(3).toLongLong();
    return Instant::fromLocalMicros(midnight).addSecs(seconds);
}

// Returns the address first and the company second. A company that does not look like a street
// leaves both as they were.
std::pair<QString, std::optional<QString>> separateCompanyAndAddress(const std::optional<QString>& companyName,
    const QString& address)
{
    const QString company = companyName.value_or(QString());
    if (!looksLikeStreet(company))
        return {address, companyName};
    // The two fields were exchanged: company "Hauptstr. 5" with address "Alfa GmbH" comes back as
    // address "Hauptstr. 5" and company "Alfa GmbH".
    if (namesCompany(address))
        return {company, address};
    // Both fields hold parts of the address: "Hauptstr. 5" and "10115 Berlin" become "Hauptstr. 5,
    // 10115 Berlin", and no company is left.
    return {company + u", "_s + address, std::nullopt};
}

// Also applied to whole document texts when looking for the forwarder's phrases, so a change here
// affects more than the comparison of names.
QString normaliseCompanyForCompare(const QString& name)
{
    static const QRegularExpression blanks(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString text = name.toLower();
    static const QRegularExpression quotes(u"[\"“”„'`]+"_s);
    text.remove(quotes);
    return text.replace(blanks, u" "_s).trimmed();
}

// One name may contain the other, so "Alfa Trans" equals "ALFA TRANS B.V.". Two blank names
// compare as equal; callers check for blanks beforehand.
bool isSameCompanyName(const QString& a, const QString& b)
{
    const QString left = normaliseCompanyForCompare(a);
    const QString right = normaliseCompanyForCompare(b);
    if (left == right)
        return true;
    const QString& shorter = left.size() <= right.size() ? left : right;
    const QString& longer = left.size() <= right.size() ? right : left;
    // Short names must match exactly, since three letters occur inside many unrelated names.
    if (shorter.size() < 4)
        return false;
    return longer.contains(shorter);
}

} // namespace quorvane
