/*
 * Turns extracted document text into uniform lines and picks dates, amounts, plates and numbers
 * out of them with shared patterns. Text goes through splitSourceLines first, which passes each
 * piece to normalizeSourceLine, so the later searches can rely on single blanks and a few English
 * labels. Money is held as integer cents, never as floating point. Readers that must return a
 * value end in refuseText when it is missing or malformed, while findDateOfIssue answers a missing
 * or ambiguous date with nullopt.
 */
#include "finance/fuel/EurowagText.h"

#include "core/util/EcmaRegex.h"
#include "core/util/PlateNumbers.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// The noreturn mark lets coverFieldValue end with this call and no return statement.
[[noreturn]] void refuseText(const QString& message)
{
    throw EurowagImportError(message);
}

// Requires a number straight after the total words, so a heading or a phrase such as "Общо
// плащане" does not match.
const QRegularExpression& bilingualTotalPattern()
{
    static const QRegularExpression re = ecmaRegex(
        u"^(?:Общо(?: / (?:Celkem|Total))?|(?:Celkem|Celkom|Totaal|Összesen) / Общо)\\s*:?(?:\\s*/)?\\s+-?\\d"_s);
    return re;
}

} // namespace

// The lookarounds keep dates out: in "01.02.2024" the piece "01.02" is followed by a point and
// "02.2024" is preceded by one, so neither counts as an amount.
const QRegularExpression& sourceAmountPattern()
{
    static const QRegularExpression re = ecmaRegex(u"(?<![\\d.,])-?\\d+(?:[ \\u00a0]\\d{3})*[.,]\\d{2,4}(?![\\d.,])"_s);
    return re;
}

const QRegularExpression& sourceDatePattern()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(\\d{2})\\.(\\d{2})\\.(\\d{4})\\b"_s);
    return re;
}

const QRegularExpression& plateTokenPattern()
{
    static const QRegularExpression re = ecmaRegex(u"\\b[A-ZА-Я]{1,3}\\s*\\d{3,5}\\s*[A-ZА-Я]{1,3}\\b"_s);
    return re;
}

const QRegularExpression& dateLeadPattern()
{
    static const QRegularExpression re = ecmaRegex(u"^\\d{2}\\.\\d{2}\\.\\d{4}\\b"_s);
    return re;
}

const QRegularExpression& vehicleHeadingPattern()
{
    static const QRegularExpression re =
        ecmaRegex(u"\\bLicen[cs]e Plate\\b|Регистрационен номер"_s, RegexCase::insensitive);
    return re;
}

const QRegularExpression& documentNumberPattern()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(?:[A-Z]{2})?\\d{10,}\\b"_s);
    return re;
}

QStringList splitSourceLines(const QString& text)
{
    static const QRegularExpression breaks = ecmaRegex(u"[\\r\\n\\f]+"_s);
    static const QRegularExpression spaces = ecmaRegex(u"\\s+"_s);
    // Non-breaking blanks become plain ones before trimming, because the trim loops and the label
    // searches compare with a plain blank.
    QString unbroken = text;
    unbroken.replace(QChar(0x00A0), u' ');
    QStringList lines;
    for (QString piece : unbroken.split(breaks)) {
        piece.replace(spaces, u" "_s);
        qsizetype from = 0;
        qsizetype to = piece.size();
        while (from < to && piece[from] == u' ')
            ++from;
        while (to > from && piece[to - 1] == u' ')
            --to;
        if (to > from)
            lines << normalizeSourceLine(piece.mid(from, to - from));
    }
    return lines;
}

// Rewrites the bilingual variants to one English label. The annex line keeps its full text behind
// the prefix, which is what lets findDocumentNumber recognise it.
QString normalizeSourceLine(const QString& line)
{
    if (line.contains(u"Общо плащане / Total payment"_s))
        return line.mid(line.indexOf(u"Total payment"_s));
    if (line.contains(u"Приложение към документ с №"_s))
        return u"Attachment to the Document No. "_s + line;
    if (bilingualTotalPattern().match(line).hasMatch()) {
        const QRegularExpressionMatch amount = sourceAmountPattern().match(line);
        if (!amount.hasMatch())
            return line;
        // "Общо / Total: 100,00 20,00 120,00 EUR x" becomes "Total Sum 100,00 20,00 120,00 EUR":
        // everything before the first amount and after the first EUR is dropped.
        QString rest = line.mid(amount.capturedStart());
        const qsizetype eur = rest.indexOf(u"EUR"_s);
        if (eur >= 0)
            rest.truncate(eur + 3);
        return u"Total Sum "_s + rest;
    }
    return line;
}

qint64 parseSourceCents(const QString& amount)
{
    QString compact = amount;
    compact.remove(u' ').remove(QChar(0x00A0));
    static const QRegularExpression separators(u"[.,]"_s);
    const QStringList parts = compact.split(separators);
    // Exactly one separator is accepted, so "1.234,56" splits into three parts and is refused, as
    // is "2,000".
    if (parts.size() != 2 || parts[1].size() != 2)
        refuseText(u"A monetary value has unsupported precision."_s);
    QString whole = parts[0];
    whole.remove(u'-');
    bool wholeOk = false;
    bool centsOk = false;
    const qint64 units = whole.toLongLong(&wholeOk);
    const qint64 cents = parts[1].toLongLong(&centsOk);
    // toLongLong also accepts a leading plus, hence the digit checks. The bound on units keeps
    // units * 100 + cents within 64 bits.
    if (!wholeOk || !centsOk || whole.isEmpty() || !whole[0].isDigit() || !parts[1][0].isDigit()
        || units > (std::numeric_limits<qint64>::max() - 99) / 100)
        refuseText(u"A monetary value has unsupported precision."_s);
    const qint64 value = units * 100 + cents;
    // The sign comes from the text, not from the parsed units, so "-0,50" gives -50 although its
    // whole part is zero.
    return compact.startsWith(u'-') ? -value : value;
}

QList<qint64> moneyCentsIn(const QString& text)
{
    QList<qint64> amounts;
    for (auto it = sourceAmountPattern().globalMatch(text); it.hasNext();) {
        const QString amount = it.next().captured();
        const qsizetype separator = std::max(amount.lastIndexOf(u'.'), amount.lastIndexOf(u','));
        // Figures with three or four decimals are skipped, not refused: "50,00 2,0000 100,00"
        // gives 5000 and 10000.
        if (amount.size() - separator - 1 == 2)
            amounts << parseSourceCents(amount);
    }
    return amounts;
}

qint64 lastAmountCents(const QString& text)
{
    const QList<qint64> amounts = moneyCentsIn(text);
    if (amounts.isEmpty())
        refuseText(u"Missing monetary amount."_s);
    return amounts.last();
}

QDate parseSourceDate(const QRegularExpressionMatch& match)
{
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        refuseText(u"Invalid source date."_s);
    return date;
}

std::optional<QDate> findDateOfIssue(const QStringList& lines)
{
    static const QString english = u"Date of Issue"_s;
    static const QString bulgarian = u"дата на издаване"_s;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        qsizetype at = line.indexOf(english);
        qsizetype after = at + english.size();
        if (at < 0) {
            at = line.toLower().indexOf(bulgarian);
            after = at + bulgarian.size();
        }
        if (at < 0)
            continue;
        QList<QRegularExpressionMatch> dates;
        for (auto it = sourceDatePattern().globalMatch(line.mid(after)); it.hasNext();)
            dates << it.next();
        // The next line is consulted only when no date follows the label on its own line.
        if (dates.isEmpty() && i + 1 < lines.size())
            for (auto it = sourceDatePattern().globalMatch(lines[i + 1]); it.hasNext();)
                dates << it.next();
        // The first labelled line decides. Two dates there are ambiguous, and later labels are not
        // tried.
        if (dates.size() != 1)
            return std::nullopt;
        return parseSourceDate(dates.front());
    }
    return std::nullopt;
}

// Whatever normalizePlateNumber leaves outside A-Z and 0-9 is dropped, so the result may be empty.
QString normalizeEurowagPlate(const QString& text)
{
    const QString mapped = normalizePlateNumber(text);
    QString plate;
    plate.reserve(mapped.size());
    for (const QChar c : mapped)
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            plate += c;
    return plate;
}

QString findDocumentNumber(const QStringList& lines)
{
    static const QStringList labels = {u"Document Number"_s, u"Attachment to the Document No."_s,
        u"Номер на документа"_s, u"Номер на данъчен документ"_s, u"Данъчен документ номер"_s};
    QSet<QString> candidates;
    QString first;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (std::none_of(labels.cbegin(), labels.cend(), [&](const QString& label) { return line.contains(label); }))
            continue;
        // The number may be printed below its label, so the following line is searched too; a
        // match on the label's own line comes first.
        const QString joined = i + 1 < lines.size() ? line + u' ' + lines[i + 1] : line;
        const QRegularExpressionMatch number = documentNumberPattern().match(joined);
        if (number.hasMatch()) {
            candidates.insert(number.captured());
            first = number.captured();
        }
    }
    // Repeats of one number are fine, since the set holds it once. With a single candidate,
    // `first` equals it even though later matches overwrite it.
    if (candidates.size() != 1)
        refuseText(u"The file contains missing or conflicting document numbers."_s);
    return first;
}

QString coverFieldValue(const QStringList& lines, const QString& label, const QRegularExpression& pattern)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(label);
        if (at < 0)
            continue;
        QString rest = lines[i].mid(at + label.size());
        // Text after the label that does not match blocks the next line as a source; the search
        // then moves on to later lines with the label.
        if (rest.isEmpty())
            rest = i + 1 < lines.size() ? lines[i + 1] : QString();
        const QRegularExpressionMatch value = pattern.match(rest);
        if (value.hasMatch())
            return value.captured();
    }
    refuseText(u"Missing "_s + label + u" on the cover sheet."_s);
}

QDate coverFieldDate(const QStringList& lines, const QString& label)
{
    const QString value = coverFieldValue(lines, label, sourceDatePattern());
    // coverFieldValue returns plain text without capture groups, so the pattern runs again to get
    // day, month and year.
    return parseSourceDate(sourceDatePattern().match(value));
}

} // namespace quorvane
