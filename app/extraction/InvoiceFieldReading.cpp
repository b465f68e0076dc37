/*
 * Turns the loosely typed fields of the model's JSON reply into amounts, dates, currency and
 * notes, and checks the finished invoice. extractReplyJson finds the object inside the answer; the
 * field readers bring a value to text with replyTextForm and pass it to tolerant parsers. Values
 * that cannot be read come back as nullopt, zero or a default, depending on the reader. Calls
 * share nothing but patterns and tables that are built once and not changed.
 */
#include "extraction/InvoiceFieldReading.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// A plain decimal literal: optional sign, digits, optional fraction, optional exponent.
std::optional<double> parseDecimalLiteral(const QString& text)
{
    static const QRegularExpression literal(u"^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"_s);
    if (!literal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A key holding null counts as absent, and so does every key of a reply that is not an object.
bool isPresent(const Json& reply, const char* key)
{
    return reply.is_object() && reply.contains(key) && !reply.at(key).is_null();
}

const Json& valueOf(const Json& reply, const char* key)
{
    // A static null gives missing keys something to refer to after the return. For a key that is
    // found, the reference lives only as long as the reply.
    static const Json none;
    return reply.is_object() && reply.contains(key) ? reply.at(key) : none;
}

double roundHalfAway(double value, double factor)
{
    return std::round(value * factor) / factor;
}

// A real calendar day only: 31.02.2024 names no day.
std::optional<Instant> localDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day)
        return std::nullopt;
    // The day begins at midnight in the computer's own time zone.
    return Instant::fromDateTime(QDateTime(date, QTime(0, 0), Qt::LocalTime));
}

std::optional<Instant> parseIsoDate(const QString& text)
{
    // Takes "2024-03-05", "20240305" and "2024-03-05T10:20:30.5+02:00". Groups 1 to 3 are the
    // date, 4 to 7 the time with its fraction, 8 the whole zone, and 9 to 11 the sign, hours and
    // minutes of the offset.
    static const QRegularExpression iso(
        u"^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"_s);
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const QDate date(year, month, day);
    if (!date.isValid() || date.month() != month || date.day() != day)
        return std::nullopt;
    // A group that did not take part is empty and reads as 0, so a date without a time means
    // midnight.
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // The fraction is brought to three digits: "5" becomes 500 ms and "123456" becomes 123 ms.
    const int milli = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(hour, minute, second, milli);
    if (!time.isValid())
        return std::nullopt;
    if (m.captured(8).isEmpty())
        return Instant::fromDateTime(QDateTime(date, time, Qt::LocalTime));
    QDateTime utc(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        // The written time is ahead of UTC for a plus sign, so the offset is taken off:
        // 10:00+02:00 gives 08:00 UTC. "Z" leaves group 9 empty and shifts nothing.
        const int offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
        utc = utc.addSecs(m.captured(9) == u"+"_s ? -offset : offset);
    }
    return Instant::fromDateTime(utc);
}

std::optional<Instant> parseNumericDate(const QString& text)
{
    // The day comes first: "05.03.2024" is 5 March. After the year only a blank, a "T" or the end
    // may follow, and a time behind it is ignored.
    static const QRegularExpression numeric(u"^(\\d{1,2})[./\\-](\\d{1,2})[./\\-](\\d{2,4})(?:\\s|$|T)"_s);
    const QRegularExpressionMatch m = numeric.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    int year = m.captured(3).toInt();
    // Two-digit years split at 51: 50 becomes 2050 and 51 becomes 1951.
    if (year < 100)
        year += year < 51 ? 2000 : 1900;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return localDay(year, month, day);
}

std::optional<Instant> parseMonthNameDate(const QString& trimmed)
{
    static const QHash<QString, int> months{{u"jan"_s, 1}, {u"january"_s, 1}, {u"feb"_s, 2}, {u"february"_s, 2},
        {u"mar"_s, 3}, {u"march"_s, 3}, {u"apr"_s, 4}, {u"april"_s, 4}, {u"may"_s, 5}, {u"jun"_s, 6}, {u"june"_s, 6},
        {u"jul"_s, 7}, {u"july"_s, 7}, {u"aug"_s, 8}, {u"august"_s, 8}, {u"sep"_s, 9}, {u"september"_s, 9},
        {u"oct"_s, 10}, {u"october"_s, 10}, {u"nov"_s, 11}, {u"november"_s, 11}, {u"dec"_s, 12},
        {u"december"_s, 12}};
    // Neither pattern is tied to the start or end, so "issued 5 March 2024" is found as well. If
    // the word is no month in the table, the other order is tried.
    static const QRegularExpression dayFirst(u"(\\d{1,2})\\s+([a-z]+)\\s+(\\d{4})"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression monthFirst(u"([a-z]+)\\s+(\\d{1,2}),?\\s+(\\d{4})"_s,
        QRegularExpression::CaseInsensitiveOption);
    // The table's keys are in lower case, so the text must be too.
    const QString text = trimmed.toLower();
    if (const QRegularExpressionMatch m = dayFirst.match(text); m.hasMatch() && months.contains(m.captured(2)))
        return localDay(m.captured(3).toInt(), months.value(m.captured(2)), m.captured(1).toInt());
    if (const QRegularExpressionMatch m = monthFirst.match(text); m.hasMatch() && months.contains(m.captured(1)))
        return localDay(m.captured(3).toInt(), months.value(m.captured(1)), m.captured(2).toInt());
    return std::nullopt;
}

// Reduces the many ways of writing a currency to a three-letter code: "EUR - Euro" and "€" give
// EUR, "лв." gives BGN and "usd" gives USD. Other three-letter words pass as codes too, since no
// list of currencies is consulted; "dollars" gives nullopt.
std::optional<QString> normalizeOcrCurrency(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = replyTextForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text = text.toUpper();
    // Must come before the separators are removed, because that step would delete the dash and
    // join code and name.
    if (const qsizetype dash = text.indexOf(u" - "_s); dash >= 0)
        text = text.left(dash).trimmed();
    static const QRegularExpression separators(u"[\\s._-]+"_s);
    text.remove(separators);
    static const QSet<QString> lev{u"BGN"_s, u"ЛВ"_s, u"ЛЕВ"_s, u"ЛЕВА"_s, u"LEV"_s, u"BULGARIANLEV"_s,
        u"БЪЛГАРСКИЛЕВ"_s};
    static const QSet<QString> euro{u"EUR"_s, u"€"_s, u"EURO"_s, u"ЕВРО"_s};
    if (lev.contains(text))
        return u"BGN"_s;
    if (euro.contains(text))
        return u"EUR"_s;
    static const QRegularExpression code(u"^[A-Z]{3}$"_s);
    if (code.match(text).hasMatch())
        return text;
    return std::nullopt;
}

std::optional<QString> contextLine(const QString& text, const QString& label)
{
    // "." of the model's own reading stops at every line end, a carriage return included.
    const QRegularExpression pattern(QRegularExpression::escape(label) + u"([^\\n\\r\\x{2028}\\x{2029}]*?)(\\n|\\z)"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // An empty text here means the label stood there with nothing behind it; nullopt above means
    // there was no such line.
    return m.captured(1).trimmed();
}

bool decodes(const QString& text)
{
    return !parseJsonOrDiscarded(text.toUtf8()).is_discarded();
}

// The shortest match must still end in a brace followed by the closing fence, so inner braces do
// not end the block early.
std::optional<QString> fencedJsonBlock(const QString& text)
{
    static const QRegularExpression fence(u"```(?:json)?\\s*(\\{[\\s\\S]*?\\})\\s*```"_s,
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = fence.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).trimmed();
}

// Cuts out the first complete object by counting braces, skipping those inside quoted texts:
// {"a":"}"} comes out whole. If the text ends before the count is back at the start, as in a
// cut-off answer, there is no result.
std::optional<QString> balancedJsonObject(const QString& text)
{
    const qsizetype start = text.indexOf(u'{');
    if (start < 0)
        return std::nullopt;
    bool inString = false;
    bool escape = false;
    int depth = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The character after a backslash is skipped unseen, so an escaped quote does not end the
        // string.
        if (escape) {
            escape = false;
            continue;
        }
        if (c == u'\\' && inString) {
            escape = true;
            continue;
        }
        if (c == u'"') {
            inString = !inString;
            continue;
        }
        if (inString)
            continue;
        if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            // At depth 1 this brace closes the one at start. The scan begins on that opening
            // brace, so a closing one cannot arrive at depth 0.
            if (depth == 1)
                return text.mid(start, i - start + 1);
            --depth;
        }
    }
    return std::nullopt;
}

// The loosest of the three searches: from the first opening to the last closing brace, whatever
// lies between. The caller still has to test whether it decodes.
std::optional<QString> outerBraceSpan(const QString& text)
{
    const qsizetype first = text.indexOf(u'{');
    const qsizetype last = text.lastIndexOf(u'}');
    if (first < 0 || last < 0 || last < first)
        return std::nullopt;
    return text.mid(first, last - first + 1);
}

// Tests the shape only: two letters, two digits and 11 to 30 more characters, so 15 to 34 in all
// once blanks are removed. The check digits are not calculated.
bool isPlausibleIban(const QString& text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    static const QRegularExpression iban(u"^[A-Z]{2}\\d{2}[A-Z0-9]{11,30}$"_s);
    return iban.match(QString(text).remove(blanks).toUpper()).hasMatch();
}

} // namespace

bool isIsoCurrencyCode(const QString& text)
{
    static const QRegularExpression code(u"^[A-Z]{3}$"_s);
    return code.match(text.trimmed().toUpper()).hasMatch();
}

// Strings come without the quotes that dump() would add, and 12.5 gives "12.5". Null gives the
// word "null", so callers that want nothing for null must test for it first.
QString replyTextForm(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return u"null"_s;
    return QString::fromStdString(value.dump());
}

QString cleanReplyText(const Json& object, const char* key)
{
    const Json& value = valueOf(object, key);
    return value.is_null() ? QString() : replyTextForm(value).trimmed();
}

// Reads an amount in either notation. A single comma or dot is the decimal mark: "12,50" gives
// 12.5. With two or more marks the later kind decides, so "1.234,56 €" and "1,234.56" both give
// 1234.56.
std::optional<double> parseAmountText(const QString& input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Only these signs are taken away; other letters stay in the text and make the literal check
    // refuse it.
    for (const QString& sign : {u"€"_s, u"$"_s, u"£"_s, u"EUR"_s, u"USD"_s})
        text.remove(sign);
    text = text.trimmed();
    static const QRegularExpression spaces(u"[\\s\\x{00a0}\\x{202f}]"_s);
    const QString compact = QString(text).remove(spaces);
    QString candidate = QString(compact).replace(u',', u'.');
    if (candidate.count(u'.') >= 2) {
        // A comma behind the last dot is the decimal mark, so the dots were grouping and go;
        // otherwise the commas go.
        if (compact.contains(u',') && compact.lastIndexOf(u',') > compact.lastIndexOf(u'.'))
            candidate = QString(compact).remove(u'.').replace(u',', u'.');
        else if (compact.contains(u'.'))
            candidate = QString(compact).remove(u',');
    }
    return parseDecimalLiteral(candidate);
}

double parseAmountOrZero(const QString& text)
{
    return parseAmountText(text).value_or(0.0);
}

// Unlike parseAmountOrZero, this keeps an amount that could not be read apart from a real zero.
// What is read is rounded to two decimals, so 12.346 gives 12.35.
std::optional<double> roundedAmountOrNull(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const std::optional<double> parsed = parseAmountText(replyTextForm(value));
    if (!parsed)
        return std::nullopt;
    return roundHalfAway(*parsed, 100.0);
}

InvoiceAmounts readInvoiceAmounts(const Json& reply)
{
    const auto amount = [&](const char* key) {
        return isPresent(reply, key) ? parseAmountOrZero(replyTextForm(reply.at(key))) : 0.0;
    };
    return InvoiceAmounts{amount("priceBeforeVat"), amount("vatAmount"), amount("totalPaymentAmount")};
}

namespace {
double taxRateFromAmounts(const Json& reply)
{
    const double vat = isPresent(reply, "vatAmount") ? parseAmountOrZero(replyTextForm(reply.at("vatAmount"))) : 0.0;
    const double net =
        isPresent(reply, "priceBeforeVat") ? parseAmountOrZero(replyTextForm(reply.at("priceBeforeVat"))) : 0.0;
    if (net <= 0 || vat <= 0)
        return 0;
    // Rounds to the nearest half percent, because amounts in cents rarely divide evenly: 1.80 on
    // 20.05 is 8.978 percent, doubled and rounded 18, halved 9.0.
    return std::round(vat / net * 100.0 * 2.0) / 2.0;
}
} // namespace

// A rate stated in the reply goes before a calculated one. Only when it is missing or null is it
// worked out from VAT and net amount, and that needs both.
double readTaxRate(const Json& reply)
{
    const bool vatPositive =
        isPresent(reply, "vatAmount") && parseAmountOrZero(replyTextForm(reply.at("vatAmount"))) > 0;
    if (!isPresent(reply, "taxRate")) {
        if (!isPresent(reply, "vatAmount") || !isPresent(reply, "priceBeforeVat"))
            return 0;
        return taxRateFromAmounts(reply);
    }
    const Json& rate = reply.at("taxRate");
    // A JSON number is taken unchanged, zero included.
    if (rate.is_number())
        return rate.get<double>();
    const double read = parseAmountOrZero(replyTextForm(rate));
    if (read > 0)
        return read;
    return vatPositive ? read : 0;
}

// Tries year first, then day first, then month names, and takes the first that succeeds.
// "2024-03-05", "05.03.2024" and "5 March 2024" all give the same local midnight.
std::optional<Instant> readInvoiceDate(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<Instant> iso = parseIsoDate(text))
        return iso;
    if (std::optional<Instant> numeric = parseNumericDate(text))
        return numeric;
    return parseMonthNameDate(text);
}

InvoiceDates readInvoiceDates(const Json& reply, const Instant& now)
{
    const auto read = [&](const char* key) -> std::optional<Instant> {
        if (!isPresent(reply, key))
            return std::nullopt;
        return readInvoiceDate(replyTextForm(reply.at(key)));
    };
    // A date that is missing or unreadable is replaced, not reported. 2592000 seconds are 30 days,
    // counted from now.
    return InvoiceDates{read("issueDate").value_or(now), read("dueDate").value_or(now.addSecs(2592000))};
}

InvoiceStatus mapInvoiceStatus(const Json& value)
{
    if (value.is_null())
        return InvoiceStatus::draft;
    const QString text = replyTextForm(value).toLower();
    if (text == u"sent"_s)
        return InvoiceStatus::sent;
    if (text == u"paid"_s)
        return InvoiceStatus::paid;
    if (text == u"overdue"_s)
        return InvoiceStatus::overdue;
    if (text == u"cancelled"_s)
        return InvoiceStatus::cancelled;
    // Any other text is a draft as well, so an unknown status does not stop the reading.
    return InvoiceStatus::draft;
}

QString readInvoiceNumber(const Json& value)
{
    return value.is_null() ? QString() : replyTextForm(value).trimmed();
}

// Gives either a code or a message, never both. With currency EUR, detected currencies of BGN and
// EUR are accepted, while BGN and USD are a conflict because EUR is not among them.
CurrencyResolution resolveInvoiceCurrency(const Json& reply)
{
    const std::optional<QString> code = normalizeOcrCurrency(valueOf(reply, "currency"));
    if (!code)
        return {std::nullopt, u"OCR could not reliably identify the invoice currency. The invoice was not imported to "
                              "avoid saving legacy BGN amounts as another currency."_s};
    if (*code == u"BGN"_s)
        return {std::nullopt, u"BGN invoices are no longer accepted by OCR import. If this invoice also shows EUR, "
                              "make sure the EUR amounts are clearly readable and try again."_s};
    // The reply may use either spelling of the key; the first wins unless it is null.
    const Json& detected = isPresent(reply, "detectedCurrencies") ? reply.at("detectedCurrencies")
                                                                  : valueOf(reply, "detected_currencies");
    QSet<QString> codes;
    const auto add = [&](const Json& element) {
        if (const std::optional<QString> c = normalizeOcrCurrency(element))
            codes.insert(*c);
    };
    if (detected.is_array()) {
        for (const Json& element : detected)
            add(element);
    } else if (!detected.is_null()) {
        add(detected);
    }
    // A list that is empty or holds no recognisable currency contradicts nothing.
    if (!codes.isEmpty() && !codes.contains(*code))
        return {std::nullopt, u"OCR returned conflicting currency information. The invoice was not imported to avoid "
                              "saving amounts under the wrong currency."_s};
    return {code, std::nullopt};
}

CompanyContextLines parseCompanyContextLines(const QString& text)
{
    return CompanyContextLines{contextLine(text, u"USER COMPANY: "_s), contextLine(text, u"USER ROLE: "_s),
        contextLine(text, u"CLIENT COMPANY: "_s), contextLine(text, u"CLIENT ROLE: "_s),
        contextLine(text, u"INVOICE TYPE: "_s), contextLine(text, u"VERIFICATION: "_s)};
}

QString describeDetectedCompanies(const std::optional<QString>& userCompany, const std::optional<QString>& userRole,
    const std::optional<QString>& clientCompany, const std::optional<QString>& invoiceType,
    const std::optional<QString>& verification)
{
    // Without both company names there is no block at all, and composeInvoiceNotes then adds
    // nothing. A missing role or type is shown as "Unknown" instead.
    if (!userCompany || userCompany->isEmpty() || !clientCompany || clientCompany->isEmpty())
        return {};
    QString block = u"\n\nCompany Information (AI Detected):\nUser Company: "_s + *userCompany + u"\nRole: "_s
        + userRole.value_or(u"Unknown"_s) + u"\nClient Company: "_s + *clientCompany + u"\nInvoice Type: "_s
        + invoiceType.value_or(u"Unknown"_s);
    if (verification)
        block += u"\nVerification: "_s + *verification;
    return block;
}

// Works on the written digits, not on the binary value: 1.005 is stored slightly below that, yet
// becomes "1.01" here.
QString formatFixed2(double value)
{
    // The shortest decimal form, rounded half away from zero at the second decimal as written.
    QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // The third decimal alone decides, since the digits behind it cannot change a rounding at the
    // half.
    const bool up = fraction.size() > 2 && fraction.at(2) >= u'5';
    fraction = fraction.left(2).leftJustified(2, u'0');
    QString digits = whole + fraction;
    if (up) {
        // Carries the one to the left through nines: 9.999 has the digits 999, which turn to 000
        // and get a 1 in front, so the result is "10.00".
        qsizetype i = digits.size() - 1;
        while (i >= 0) {
            if (digits.at(i) == u'9') {
                digits[i] = u'0';
                --i;
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    const QString result = digits.left(digits.size() - 2) + u'.' + digits.right(2);
    // A small negative value that rounds to nothing, such as -0.001, is written "0.00" without a
    // minus sign.
    const bool zero = !result.contains(QRegularExpression(u"[1-9]"_s));
    return (value < 0 && !zero ? u"-"_s : QString()) + result;
}

// Joins the notes, the company block, the IBAN and the amounts in that order. The parameters run
// net, total, VAT while the text prints VAT before the total; all three are doubles, so the
// compiler would not notice a swap.
QString composeInvoiceNotes(const QString& companyBlock, const Json& notes, const Json& iban, double net, double total,
    double vat)
{
    QString text = notes.is_null() ? QString() : replyTextForm(notes);
    if (!companyBlock.isEmpty())
        text += companyBlock;
    if (!iban.is_null()) {
        const QString value = replyTextForm(iban);
        if (!value.isEmpty())
            text += (text.isEmpty() ? u"IBAN: "_s : u"\n\nIBAN: "_s) + value;
    }
    const QString amounts = u"Price before VAT: "_s + formatFixed2(net) + u"\nVAT Amount: "_s + formatFixed2(vat)
        + u"\nTotal Payment Amount: "_s + formatFixed2(total);
    text += (text.isEmpty() ? QString() : u"\n\n"_s) + amounts;
    return text;
}

std::optional<QString> extractReplyJson(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Goes from the strictest search to the loosest. A piece counts only if it decodes, so a
    // broken fenced block does not keep the later searches from being tried.
    for (const auto& reading : {fencedJsonBlock, balancedJsonObject, outerBraceSpan}) {
        if (std::optional<QString> found = reading(text); found && decodes(*found))
            return found;
    }
    return std::nullopt;
}

bool isTokenLimitFinish(const std::optional<QString>& finishReason)
{
    // An answer without a finish reason compares unequal and is taken as complete.
    return finishReason == u"MAX_TOKENS"_s;
}

// One filled field is enough: a text that is not blank, an amount that is not zero, or a line
// item. A reply of empty texts and zeros has nothing worth importing.
bool hasMeaningfulInvoiceData(const Json& reply)
{
    for (const char* key : {"invoiceNumber", "clientName", "sellerName", "buyerName", "issueDate", "dueDate",
             "clientVatNumber", "iban"}) {
        if (isPresent(reply, key) && !replyTextForm(reply.at(key)).trimmed().isEmpty())
            return true;
    }
    for (const char* key : {"priceBeforeVat", "vatAmount", "totalPaymentAmount"}) {
        const Json& value = valueOf(reply, key);
        if (value.is_number() && value.get<double>() != 0)
            return true;
        if (value.is_string()) {
            const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
            // Not-a-number and the infinities are read too, and none of them is zero.
            if (text == u"NaN"_s || text == u"Infinity"_s || text == u"-Infinity"_s)
                return true;
            if (const std::optional<double> parsed = parseDecimalLiteral(text); parsed && *parsed != 0)
                return true;
        }
    }
    const Json& items = valueOf(reply, "items");
    return items.is_array() && !items.empty();
}

// Sorts findings by weight: only BGN is an error, on which the extractor refuses the invoice.
// Everything else is a warning that leaves the draft usable.
OcrCheckResult checkExtractedInvoice(const Invoice& invoice)
{
    OcrCheckResult result;
    if (invoice.clientName.trimmed().isEmpty())
        result.warnings << u"No client/customer name was extracted."_s;
    if (invoice.items.isEmpty())
        result.warnings << u"No invoice line items were extracted."_s;
    if (invoice.dueDate < invoice.issueDate)
        result.warnings << u"Due date is before the issue date."_s;
    if (invoice.currency.trimmed().toUpper() == u"BGN"_s)
        result.errors << u"BGN invoices are no longer accepted by OCR import."_s;
    else if (!isIsoCurrencyCode(invoice.currency))
        result.warnings << u"Currency is not a standard 3-letter ISO code."_s;
    if (invoice.iban && !invoice.iban->trimmed().isEmpty() && !isPlausibleIban(*invoice.iban))
        result.warnings << u"Extracted IBAN format looks unusual."_s;
    const double subtotal = invoice.subtotal();
    // A subtotal that is not a number raises nothing, and an invoice without lines has already
    // been warned about above.
    if (!std::isnan(subtotal) && subtotal <= 0 && !invoice.items.isEmpty())
        result.warnings << u"Invoice subtotal is zero or negative."_s;
    for (const InvoiceLineItem& line : invoice.items) {
        if (line.description.trimmed().isEmpty()) {
            result.warnings << u"One invoice line has no description."_s;
            // One warning covers all such lines, however many there are.
            break;
        }
    }
    return result;
}

// Chooses the reason by words in the error text, so it depends on the messages written by the
// model client. "Rate limited" becomes quotaExceeded and "Gateway timeout" becomes timeout; quota
// is tested first and wins when both occur.
OcrFailureReason classifyOcrError(const QString& text)
{
    const QString lower = text.toLower();
    if (lower.contains(u"429"_s) || lower.contains(u"rate limit"_s) || lower.contains(u"quota"_s)
        || lower.contains(u"resource_exhausted"_s))
        return OcrFailureReason::quotaExceeded;
    if (lower.contains(u"timeout"_s))
        return OcrFailureReason::timeout;
    return OcrFailureReason::apiError;
}

} // namespace quorvane
