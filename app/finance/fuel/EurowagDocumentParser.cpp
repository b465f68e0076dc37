/*
 * Turns the text lines of one Eurowag document into cost lines plus a summary of the source, and
 * throws EurowagImportError when the printed figures do not add up. parseEurowagDocument picks a
 * reader by marker strings in the text; the fuel, payment request, SAP toll and fee layouts share
 * parseTransactionList. The two list readers first take the document totals, then walk the annex
 * carrying the latest vehicle plate forward, compare the row sum with the total, and settle VAT
 * last. Money stays in integer cents, so those comparisons are exact. parseReviewFallbackDocument
 * stands apart: it itemises nothing and yields a single line for manual allocation.
 */
#include "finance/fuel/EurowagDocumentParser.h"

#include "core/util/EcmaRegex.h"
#include "finance/fuel/EurowagText.h"

#include <QMap>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// Rows are read after this marker. Repeats on later annex pages are harmless, as they set the same
// flag again.
const QString annexMarker = u"Attachment to the Document No."_s;

// Being noreturn lets callers use a value straight after its check: readFuelRow dereferences plate
// because the refusal branch cannot fall through.
[[noreturn]] void refuseDocument(const QString& doc, const QString& what)
{
    throw EurowagImportError(doc + u": "_s + what);
}

// The cache key is the pointer, not the characters, so pass string literals. A temporary buffer
// could later reuse an address and fetch the expression of another pattern.
const QRegularExpression& regexOf(const char16_t* pattern)
{
    // Each pattern compiles once; matching a const expression is safe from any thread.
    // A map's nodes never move, so the references it gives stay valid as it grows.
    static std::map<const char16_t*, QRegularExpression> compiled;
    static QMutex guard;
    // Held for lookup and insertion together, so two threads cannot change the map at once;
    // callers match after it is released.
    const QMutexLocker lock(&guard);
    auto found = compiled.find(pattern);
    if (found == compiled.end())
        found = compiled.emplace(pattern, ecmaRegex(QString::fromUtf16(pattern))).first;
    return found->second;
}

// Returns matches instead of values because readFuelRow also needs the positions, to look at the
// text between two amounts.
QList<QRegularExpressionMatch> amountMatchesIn(const QString& text)
{
    QList<QRegularExpressionMatch> matches;
    for (auto it = sourceAmountPattern().globalMatch(text); it.hasNext();)
        matches << it.next();
    return matches;
}

// The text with its printed amounts and every "EUR" taken out, trimmed.
QString withoutAmounts(QString text)
{
    text.replace(sourceAmountPattern(), QString());
    text.remove(u"EUR"_s);
    return text.trimmed();
}

double decimalOf(QString text)
{
    text.remove(u' ').remove(QChar(0x00A0));
    text.replace(u',', u'.');
    return text.toDouble();
}

// A row printed without a time gets local midnight.
QDateTime localAt(const QDate& date, int hour = 0, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute), Qt::LocalTime);
}

// A missing date stays missing rather than turning into some default day.
std::optional<QDateTime> localDay(const std::optional<QDate>& date)
{
    if (!date)
        return std::nullopt;
    return localAt(*date);
}

// The seed is a qint64 because accumulate keeps its running sum in the seed's type; a plain 0
// would narrow the sum to int.
qint64 sumOfNet(const QList<EurowagTransactionRow>& rows)
{
    return std::accumulate(rows.cbegin(), rows.cend(), qint64{0},
        [](qint64 sum, const EurowagTransactionRow& row) { return sum + row.netCents; });
}

// An empty result stands for "no match", which callers test with isEmpty before falling back or
// refusing.
QString firstCapture(const QRegularExpression& pattern, const QString& text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Copies what the row knows. The VAT status and the review note depend on the kind of document, so
// the caller must set them afterwards.
EurowagCostLine costLineOf(const EurowagTransactionRow& row, const QString& key, const QString& doc)
{
    EurowagCostLine line;
    line.key = key;
    line.plate = row.plate;
    line.category = row.category;
    line.netCents = row.netCents;
    line.vatCents = row.vatCents;
    line.documentNumber = doc;
    line.country = row.country;
    line.description = row.description;
    line.quantity = row.quantity;
    // The unit goes with a quantity; toll and fee rows have none and keep the default unit.
    if (row.quantity)
        line.unit = u"litres"_s;
    line.unitPrice = row.unitPrice;
    line.vatRatePercent = row.vatRatePercent;
    line.date = row.date;
    return line;
}

// Selects the row reader in parseTransactionList, and also how totals are read (payment) and
// whether several VAT rates are acceptable (fuel).
enum class RowRule { fuel, toll, fee, payment };

struct ListTotals {
    qint64 net = 0;
    qint64 vat = 0;
    // Empty when the document states no single rate; parseTransactionList uses it for lines
    // without a rate of their own.
    std::optional<double> rate;
};

// The invoice's VAT summary block: repeated "Total Sum ... EUR" lines of net, VAT and gross, and the rate lines.
// The refusals below quote that block by the heading the provider prints on it.
ListTotals readVatSummaryTotals(const QStringList& lines, const QString& doc, bool mixedRatesAllowed)
{
    QStringList totals;
    for (const QString& line : lines)
        if (line.contains(u"Total Sum"_s) && line.endsWith(u"EUR"_s))
            totals << line;
    if (totals.isEmpty())
        refuseDocument(doc, u"no EUR VAT specification total found."_s);
    // The three amounts are net, VAT and gross, and must add up: 10000, 2100, 12100 passes because
    // 10000 + 2100 = 12100.
    const QList<qint64> first = moneyCentsIn(totals.front());
    if (first.size() != 3 || first[0] + first[1] != first[2])
        refuseDocument(doc, u"invalid VAT specification."_s);
    // Every repetition must carry the same three amounts as the first, otherwise there is no
    // telling which total the rows should match.
    for (const QString& line : totals)
        if (moneyCentsIn(line) != first)
            refuseDocument(doc, u"inconsistent repeated VAT totals."_s);

    const QRegularExpression& rateLead = regexOf(u"^(\\d+(?:[.,]\\d+)?)\\s+");
    // A set, so a rate line repeated on several pages counts once and a size of 1 means a single
    // rate.
    QSet<double> rates;
    for (const QString& line : lines) {
        const QRegularExpressionMatch lead = rateLead.match(line);
        if (!lead.hasMatch() || !line.endsWith(u"EUR"_s))
            continue;
        // The leading rate is cut off before the amounts are read, so it cannot be taken for one
        // of them.
        const QString rest = line.mid(lead.capturedEnd());
        // Anything left besides amounts and "EUR" means a line of text that merely starts with a
        // number, not a rate line.
        if (!withoutAmounts(rest).isEmpty())
            continue;
        const QList<qint64> amounts = moneyCentsIn(rest);
        if (amounts.size() == 3 && amounts[0] + amounts[1] == amounts[2])
            rates.insert(decimalOf(lead.captured(1)));
    }
    ListTotals result{first[0], first[1], std::nullopt};
    // With no rate or several, fuel goes on with an empty one because each fuel row prints its
    // own; the other layouts have nothing to fall back on and are refused.
    if (rates.size() == 1)
        result.rate = *rates.cbegin();
    else if (!mixedRatesAllowed)
        refuseDocument(doc, u"mixed or missing VAT rates require manual review."_s);
    return result;
}

// A payment request states no VAT, so the total comes back with VAT 0 and no rate. The caller
// marks that zero as unknown rather than as a real amount.
ListTotals readPaymentRequestTotals(const QStringList& lines, const QString& doc)
{
    QStringList totals;
    for (const QString& line : lines)
        if (line.contains(u"Total to Pay:"_s))
            totals << line;
    if (totals.size() != 1 || !totals.front().endsWith(u"EUR"_s))
        refuseDocument(doc, u"payment request total is missing."_s);

    // Collects the annex heading, from the marker line up to the first dated row, which is where
    // the invoicing currency is stated.
    QStringList header;
    bool inHeader = false;
    for (const QString& line : lines) {
        if (!inHeader) {
            inHeader = line.contains(annexMarker);
            if (inHeader)
                header << line;
            continue;
        }
        if (dateLeadPattern().match(line).hasMatch())
            break;
        header << line;
    }
    // Joined with spaces so that "in" and "EUR" still match when the heading breaks between them.
    const QString joined = header.join(u' ');
    // Exactly one "in XXX" may occur and it must be EUR. A second currency would leave open which
    // column the amounts belong to.
    QStringList currencies;
    for (auto it = regexOf(u"\\bin\\s+([A-Z]{3})\\b").globalMatch(joined); it.hasNext();)
        currencies << it.next().captured(1);
    if (!joined.contains(u"Invoicing Amount"_s) || currencies.size() != 1 || currencies.front() != u"EUR")
        refuseDocument(doc, u"unsupported or missing invoicing currency in the payment request."_s);
    return {lastAmountCents(totals.front()), 0, std::nullopt};
}

// Expects date, time, a number of 12 to 20 digits and a product code, then five amounts in this
// order: quantity, unit price, net, VAT, gross. A row that departs from this refuses the whole
// document, since skipping it would lose a cost.
EurowagTransactionRow readFuelRow(const QString& line, const std::optional<QString>& plate, const QString& doc)
{
    const QRegularExpressionMatch head =
        regexOf(u"^\\d{2}\\.\\d{2}\\.\\d{4}\\s+(\\d{2}):(\\d{2})\\s+\\d{12,20}\\s+(\\d{5})\\b").match(line);
    const QList<QRegularExpressionMatch> amounts = amountMatchesIn(line);
    const QString product = head.captured(3);
    if (!plate || !head.hasMatch() || amounts.size() != 5 || (product != u"10003" && product != u"10006"))
        refuseDocument(doc, u"unsupported fuel transaction or product."_s);
    // Litres are parsed as hundredths, like cents, and then scaled: 45050 becomes 450.5.
    // checkFuelRows reverses this step.
    const double quantity = static_cast<double>(parseSourceCents(amounts[0].captured())) / 100.0;
    const double unitPrice = decimalOf(amounts[1].captured());
    const qint64 net = parseSourceCents(amounts[2].captured());
    const qint64 vat = parseSourceCents(amounts[3].captured());
    // Net plus VAT must equal gross to the cent. Quantity times unit price is not compared with
    // net, because the printed unit price is rounded.
    if (!std::isfinite(unitPrice) || unitPrice <= 0 || quantity <= 0 || net <= 0
        || net + vat != parseSourceCents(amounts[4].captured()))
        refuseDocument(doc, u"fuel transaction amounts do not reconcile."_s);

    // The VAT percentage has no label; it is found by position, between the quantity and the unit
    // price.
    const QString between =
        line.mid(amounts[0].capturedEnd(), amounts[1].capturedStart() - amounts[0].capturedEnd());
    // Other digits may come first, so the last number wins: " A2 19 " gives 2, then 19, and 19 is
    // kept.
    QString lastNumber;
    for (auto it = regexOf(u"\\d+(?:[.,]\\d+)?").globalMatch(between); it.hasNext();)
        lastNumber = it.next().captured();
    if (lastNumber.isEmpty())
        refuseDocument(doc, u"fuel VAT percentage is missing."_s);
    const double rate = decimalOf(lastNumber);
    const int hour = head.captured(1).toInt();
    const int minute = head.captured(2).toInt();
    if (rate < 0 || rate > 100 || hour > 23 || minute > 59)
        refuseDocument(doc, u"invalid fuel VAT rate or transaction time."_s);
    const QDate day = parseSourceDate(sourceDatePattern().match(line));
    // The country is the two letters inside a code of the form EW-AT-12AB, which gives AT. There
    // is no fallback to the cover country here.
    const QString country = firstCapture(regexOf(u"\\bEW-([A-Z]{2})-[A-Z0-9]+\\b"), line);
    if (country.isEmpty())
        refuseDocument(doc, u"fuel country could not be read."_s);

    const bool adBlue = product == u"10006";
    // VAT and rate are the row's own printed values, which is why fuel rows skip the later VAT
    // allocation.
    return {.plate = *plate,
        .netCents = net,
        .vatCents = vat,
        .date = localAt(day, hour, minute),
        .description = adBlue ? u"AdBlue"_s : u"Diesel"_s,
        .country = country,
        .category = adBlue ? EurowagImportCategory::adBlue : EurowagImportCategory::fuel,
        .quantity = quantity,
        .unitPrice = unitPrice,
        .vatRatePercent = rate};
}

// The product summary of the pages before the annex against the litres of the rows, and the rows'
// own VAT against the document's.
void checkFuelRows(const QStringList& lines, const QList<EurowagTransactionRow>& rows, qint64 documentVat,
    const QString& doc)
{
    // Litres per product code in hundredths, as printed before the annex.
    QMap<QString, qint64> summary;
    const QRegularExpression& code = regexOf(u"\\b(10003|10006)\\b");
    // Must stop at the annex: the transaction rows carry the same codes and would be taken for
    // repeated summary entries.
    for (const QString& line : lines) {
        if (line.contains(annexMarker))
            break;
        const QRegularExpressionMatch product = code.match(line);
        if (!product.hasMatch() || !line.endsWith(u"EUR"_s))
            continue;
        // The search starts behind the product code, so the first amount after it is taken as the
        // litres.
        const QRegularExpressionMatch amount = sourceAmountPattern().match(line, product.capturedEnd());
        if (!amount.hasMatch() || summary.contains(product.captured(1)))
            refuseDocument(doc, u"invalid fuel product summary."_s);
        summary.insert(product.captured(1), parseSourceCents(amount.captured()));
    }
    QMap<QString, qint64> litres;
    for (const EurowagTransactionRow& row : rows) {
        const QString product = row.category == EurowagImportCategory::adBlue ? u"10006"_s : u"10003"_s;
        // Rounds instead of truncating, because 0.29 * 100 is slightly below 29 in floating point
        // and a cast would give 28.
        litres[product] += std::llround(row.quantity.value_or(0) * 100.0);
    }
    // Map equality compares keys as well as values, so a product found on one side alone is
    // refused too.
    if (summary != litres)
        refuseDocument(doc, u"fuel quantities do not reconcile to the product summary."_s);
    qint64 vat = 0;
    for (const EurowagTransactionRow& row : rows)
        vat += row.vatCents;
    if (vat != documentVat)
        refuseDocument(doc, u"fuel VAT does not reconcile to the document."_s);
}

// Takes exactly one amount as net and leaves VAT at its default until the allocation. The country
// is the document's, as it is not read from the row.
EurowagTransactionRow readSapTollRow(const QString& line, const std::optional<QString>& plate,
    const QString& country, const QString& doc)
{
    const QList<qint64> amounts = moneyCentsIn(line);
    if (!plate || amounts.size() != 1)
        refuseDocument(doc, u"unrecognized toll transaction."_s);
    return {.plate = *plate,
        .netCents = amounts.front(),
        .date = localAt(parseSourceDate(sourceDatePattern().match(line))),
        .description = country + u" toll"_s,
        .country = country,
        .category = EurowagImportCategory::toll};
}

// Returns nothing for lines that do not start with a whole number or hold no amount, so headings
// pass by. The plate is checked after those tests; a numbered line without an amount ahead of the
// first vehicle heading therefore does not refuse the document.
std::optional<EurowagTransactionRow> readFeeRow(const QString& line, const std::optional<QString>& plate,
    const QString& country, const QString& description, const std::optional<QDate>& issueDate, const QString& doc)
{
    if (!regexOf(u"^\\d+(?:\\s+|$)").match(line).hasMatch())
        return std::nullopt;
    const QList<qint64> amounts = moneyCentsIn(line);
    if (amounts.isEmpty())
        return std::nullopt;
    if (!plate)
        refuseDocument(doc, u"unrecognized service fee transaction."_s);
    // A country named on the fee line itself wins over the document's.
    const QString own = firstCapture(regexOf(u"\\bEETS ([A-Z]{2})\\b"), line);
    return EurowagTransactionRow{.plate = *plate,
        .netCents = amounts.last(),
        .date = localDay(issueDate),
        .description = description,
        .country = own.isEmpty() ? country : own,
        .category = EurowagImportCategory::other};
}

// Takes the second of the two amounts as net. The plate comes from the row, not from a vehicle
// heading, and stays empty when none is printed.
EurowagTransactionRow readPaymentRow(const QString& line, const QString& doc)
{
    const QList<QRegularExpressionMatch> amounts = amountMatchesIn(line);
    // Finds the country before a three-letter code, with an optional token between them: both "DE
    // EUR 5" and "DE AB-12 EUR 5" give DE.
    const QRegularExpressionMatch origin = regexOf(u"\\b([A-Z]{2})\\s+(?:[A-Z0-9-]+\\s+)?[A-Z]{3}\\s+").match(line);
    if (amounts.size() != 2 || !origin.hasMatch())
        refuseDocument(doc, u"unrecognized payment request transaction."_s);
    const QString country = origin.captured(1);
    const QRegularExpressionMatch plate = plateTokenPattern().match(line);
    return {.plate = plate.hasMatch() ? normalizeEurowagPlate(plate.captured()) : QString(),
        .netCents = parseSourceCents(amounts[1].captured()),
        .date = localAt(parseSourceDate(sourceDatePattern().match(line))),
        .description = country + u" toll payment request"_s,
        .country = country,
        .category = EurowagImportCategory::toll};
}

// The flow shared by fuel invoices, payment requests, SAP toll documents and fee invoices.
ParsedEurowagDocument parseTransactionList(const EurowagSourceText& source, const QStringList& lines,
    const QString& doc, const QString& coverCountry, RowRule rule, EurowagDocumentType type)
{
    const std::optional<QDate> issueDate = findDateOfIssue(lines);
    const bool payment = rule == RowRule::payment;
    const ListTotals totals =
        payment ? readPaymentRequestTotals(lines, doc) : readVatSummaryTotals(lines, doc, rule == RowRule::fuel);
    // Besides turning away credits, this guarantees a positive divisor for
    // allocateVatByLargestRemainder.
    if (totals.net < 1 || totals.vat < 0)
        refuseDocument(doc, u"credit or non-positive documents require manual review."_s);
    QString country = firstCapture(regexOf(u"\\bEETS ([A-Z]{2})\\b"), source.text);
    if (country.isEmpty())
        country = coverCountry;
    const QString feeDescription =
        source.text.contains(u"Monthly unused"_s) ? u"Monthly unused card fee"_s : u"Eurowag service fee"_s;

    QList<EurowagTransactionRow> rows;
    // The plate of the latest vehicle heading applies to the rows that follow until another
    // heading replaces it.
    std::optional<QString> plate;
    bool inAnnex = false;
    for (const QString& line : lines) {
        if (line.contains(annexMarker)) {
            inAnnex = true;
            continue;
        }
        if (!inAnnex)
            continue;
        if (vehicleHeadingPattern().match(line).hasMatch()) {
            const QRegularExpressionMatch token = plateTokenPattern().match(line);
            // Going on with an unreadable heading would book the next rows to the previous
            // vehicle. Payment rows carry their own plate, so they can ignore it.
            if (token.hasMatch())
                plate = normalizeEurowagPlate(token.captured());
            else if (!payment)
                refuseDocument(doc, u"unrecognized vehicle registration."_s);
            continue;
        }
        const bool dated = dateLeadPattern().match(line).hasMatch();
        // An undated line with a plate that was not recognised as a heading could be a change of
        // vehicle, so it is refused rather than skipped. This also covers fee lines that contain a
        // plate.
        if (!payment && !dated && plateTokenPattern().match(line).hasMatch())
            refuseDocument(doc, u"an unrecognized vehicle heading requires manual review."_s);
        switch (rule) {
        case RowRule::fuel:
            if (dated) {
                rows << readFuelRow(line, plate, doc);
                // Later rows overwrite this, so the document summary ends up with the country of
                // the last row; payment rows do the same.
                country = rows.last().country;
            }
            break;
        case RowRule::toll:
            if (dated)
                rows << readSapTollRow(line, plate, country, doc);
            break;
        case RowRule::fee:
            // Fee rows need no date, so the reader decides by itself whether the line is one.
            if (auto row = readFeeRow(line, plate, country, feeDescription, issueDate, doc))
                rows << *row;
            break;
        case RowRule::payment:
            if (dated) {
                rows << readPaymentRow(line, doc);
                country = rows.last().country;
            }
            break;
        }
    }
    // Zero rows are accepted here, unlike in parseTollDocument. The test runs before the rounding
    // adjustment is added, because that row may be negative.
    if (rows.isEmpty() || std::any_of(rows.cbegin(), rows.cend(), [](const auto& row) { return row.netCents < 0; }))
        refuseDocument(doc, u"no complete supported transaction rows found."_s);

    const qint64 rowsNet = sumOfNet(rows);
    // A difference is tolerated only for a payment request whose text announces rounding, and up
    // to one cent per printed row. With two rows summing to 9998 against a total of 10000, the
    // difference of 2 is accepted and becomes a row of its own, so that the lines still add up to
    // the document.
    if (rowsNet != totals.net) {
        const qint64 difference = totals.net - rowsNet;
        if (!payment || !source.text.contains(u"Individual amounts in the annexes"_s)
            || !source.text.contains(u"may be rounded"_s) || std::abs(difference) > rows.size())
            refuseDocument(doc, u"transaction net amounts do not reconcile to the document."_s);
        rows << EurowagTransactionRow{.netCents = difference,
            .date = localDay(issueDate),
            .description = u"Source document rounding adjustment"_s,
            .country = coverCountry,
            .category = EurowagImportCategory::other};
    }
    // Fuel rows already have printed VAT, so it is verified; the other rows get a share of the
    // document's VAT. For a payment request that total is 0 and each share is 0.
    if (rule == RowRule::fuel)
        checkFuelRows(lines, rows, totals.vat, doc);
    else
        allocateVatByLargestRemainder(rows, totals.vat, totals.net);

    QString note = u"VAT allocated to transactions by largest remainder from the source document."_s;
    if (rule == RowRule::fuel)
        note = u"Source unit price is rounded; the printed net amount is authoritative."_s;
    else if (payment)
        note = u"VAT not stated on payment request; no tax treatment inferred."_s;
    ParsedEurowagDocument parsed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Keys number the rows from 1 in document order, so changing which rows are read, or their
        // order, changes the keys of the lines after them.
        EurowagCostLine line = costLineOf(rows[i], doc + u':' + QString::number(i + 1), doc);
        // Fills gaps only: a fuel row keeps its own rate, and a line stays without one when the
        // document has no single rate.
        if (!line.vatRatePercent)
            line.vatRatePercent = totals.rate;
        // Tells a VAT of 0 that was never stated from one that was.
        line.vatKnown = !payment;
        line.reviewNote = note;
        parsed.lines << line;
    }
    parsed.source = {.number = doc,
        .fileName = source.fileName,
        .type = type,
        .country = country,
        .netCents = totals.net,
        .vatCents = totals.vat,
        .vatEstablished = !payment,
        .financing = std::nullopt};
    return parsed;
}

} // namespace

// Splits VAT over the rows by net amount, so that the shares add up to the printed total. Three
// rows of 100 with VAT 50 and net 300 get 16 each with remainder 200; the 2 cents left go to the
// first two rows, giving 17, 17, 16. The total net must not be zero and should equal the sum of
// the rows.
void allocateVatByLargestRemainder(QList<EurowagTransactionRow>& rows, qint64 totalVatCents, qint64 totalNetCents)
{
    struct Share {
        qsizetype row;
        __int128 remainder;
    };
    QList<Share> shares;
    shares.reserve(rows.size());
    qint64 allocated = 0;
    for (qsizetype j = 0; j < rows.size(); ++j) {
        // The product of two 64-bit amounts can exceed 64 bits, so it is formed in 128.
        const __int128 product = static_cast<__int128>(rows[j].netCents) * totalVatCents;
        __int128 remainder = product % totalNetCents;
        // The % operator takes the sign of the dividend, so a negative row's remainder is moved
        // into the range from 0 to the total before sorting.
        if (remainder < 0)
            remainder += totalNetCents;
        rows[j].vatCents = static_cast<qint64>(product / totalNetCents);
        allocated += rows[j].vatCents;
        shares.append({j, remainder});
    }
    // A stable sort lets earlier rows win ties, so the same document yields the same split each
    // time.
    std::stable_sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) { return a.remainder > b.remainder; });
    // For non-negative rows that sum to the total, the cents left over are fewer than the rows, so
    // no row gets more than one extra.
    for (qint64 k = 0; k < totalVatCents - allocated && k < shares.size(); ++k)
        rows[shares[k].row].vatCents += 1;
}

// The first matching branch wins, so the order of the tests decides for a text holding several
// markers. Where an invoice marker is paired with a transaction list marker, both are needed; a
// fuel invoice without its list ends in the exception at the bottom.
ParsedEurowagDocument parseEurowagDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry)
{
    const QString& text = source.text;
    const auto has = [&](const QString& marker) { return text.contains(marker); };
    if (has(u"NET_INVOICE"_s))
        return parseVatFinancingDocument(source, lines, documentNumber, coverCountry);
    // The Austrian layout is recognised by two strings together, its annex heading and "ATU".
    if (has(u"NAV4_EETS_"_s) || has(u"TOLL_INVOICE"_s) || (has(u"Anlage - EETS OBU"_s) && has(u"ATU"_s)))
        return parseTollDocument(source, lines, documentNumber, coverCountry);
    if (has(u"FUEL_INVOICE"_s) && has(u"FUEL_TRANSACTION_LIST"_s))
        return parseTransactionList(source, lines, documentNumber, coverCountry, RowRule::fuel,
            EurowagDocumentType::fuelInvoice);
    if (has(u"TOLL_REQUEST_FOR_PAYMENT"_s))
        return parseTransactionList(source, lines, documentNumber, coverCountry, RowRule::payment,
            EurowagDocumentType::paymentRequest);
    if (has(u"SAP_EETS_TEMPLATE"_s) && has(u"SAP_EETS_TRANSACTION_LIST"_s)) {
        // The word changes only the reported type; statement and invoice are read by the same toll
        // rule.
        const bool statement = regexOf(u"\\bStatement\\b").match(text).hasMatch();
        return parseTransactionList(source, lines, documentNumber, coverCountry, RowRule::toll,
            statement ? EurowagDocumentType::tollStatement : EurowagDocumentType::tollInvoice);
    }
    if (has(u"SAP_COMMISSION_INVOICE"_s) && has(u"SAP_COM_TRANSACTION_LIST"_s))
        return parseTransactionList(source, lines, documentNumber, coverCountry, RowRule::fee,
            EurowagDocumentType::feeInvoice);
    throw EurowagImportError(source.fileName + u": unsupported or scanned Eurowag document."_s);
}

// Handles three layouts: statements without VAT, Austrian annexes with slashed dates, and numbered
// rows with dotted dates. All of them must end with rows whose sum equals the printed net.
ParsedEurowagDocument parseTollDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry)
{
    const QString& doc = documentNumber;
    const bool statement = source.text.contains(u"NAV4_EETS_STATEMENT"_s);
    const bool austrian = source.text.contains(u"Anlage - EETS OBU"_s);
    qint64 net = 0;
    qint64 vat = 0;
    std::optional<double> rate;
    if (!statement) {
        QStringList totals;
        for (const QString& line : lines)
            if (line.startsWith(u"Total Sum "_s) && (line.endsWith(u"EUR"_s) || austrian))
                totals << line;
        if (totals.size() != 1)
            refuseDocument(doc, u"toll VAT total is ambiguous."_s);
        const QList<qint64> amounts = moneyCentsIn(totals.front());
        if (amounts.size() != 3 || amounts[0] + amounts[1] != amounts[2])
            refuseDocument(doc, u"invalid toll VAT total."_s);
        net = amounts[0];
        vat = amounts[1];
        QSet<double> rates;
        // A rate line starts with one or two short numbers. When there are two, the second is the
        // rate: "1 19 " gives 19, and "19 " alone gives 19 as well.
        const QRegularExpression& rateLead = regexOf(u"^(\\d{1,2})(?:\\s+(\\d{1,2}))?\\s+");
        for (const QString& line : lines) {
            const QRegularExpressionMatch lead = rateLead.match(line);
            if (!lead.hasMatch())
                continue;
            const QString rest = line.mid(lead.capturedEnd());
            // The line must repeat the document totals exactly, which means its rate covers the
            // whole invoice and may be put on every row.
            if (withoutAmounts(rest).isEmpty() && moneyCentsIn(rest) == amounts)
                rates.insert((lead.hasCaptured(2) ? lead.captured(2) : lead.captured(1)).toDouble());
        }
        if (rates.size() != 1)
            refuseDocument(doc, u"toll VAT rate is ambiguous."_s);
        rate = *rates.cbegin();
    } else {
        // A statement has a single total and no VAT, so vat stays 0 and rate stays empty. Total
        // lines with another number of amounts are passed over.
        QList<qint64> totals;
        for (const QString& line : lines) {
            if (!line.startsWith(u"Обща сума"_s))
                continue;
            const QList<qint64> amounts = moneyCentsIn(line);
            if (amounts.size() == 1)
                totals << amounts.front();
        }
        if (totals.size() != 1)
            refuseDocument(doc, u"statement total is ambiguous."_s);
        net = totals.front();
    }
    if (net < 1 || vat < 0)
        refuseDocument(doc, u"non-positive toll source."_s);

    // Matches a line that is nothing but a plate, in Latin or Cyrillic letters, such as CA1234AB.
    const QRegularExpression& registration = regexOf(u"^[A-ZА-Я]{1,3}\\d{3,5}[A-ZА-Я]{1,3}$");
    // Month comes first: "03/15/24 08:30 " is 15 March 2024.
    const QRegularExpression& austrianStart = regexOf(u"^(\\d{2})/(\\d{2})/(\\d{2})\\s+(\\d{2}):(\\d{2})\\s+");
    const QRegularExpression& numberedStart = regexOf(u"^\\d+(?:-\\d+)?\\s+(\\d{2}\\.\\d{2}\\.\\d{4})\\s+");
    QList<EurowagTransactionRow> rows;
    std::optional<QString> plate;
    bool inAnnex = false;
    for (const QString& line : lines) {
        // Nothing behind the technical annex heading may reach the rows, as it would enter the sum
        // compared with net.
        if (line.contains(u"Техническо приложение"_s) || line.contains(u"Annexe technique"_s))
            break;
        if (line.contains(annexMarker) || line.contains(u"Anlage - EETS OBU"_s)) {
            inAnnex = true;
            continue;
        }
        if (!inAnnex)
            continue;
        if (registration.match(line).hasMatch()) {
            plate = normalizeEurowagPlate(line);
            continue;
        }
        const QRegularExpressionMatch start = (austrian ? austrianStart : numberedStart).match(line);
        if (!start.hasMatch())
            continue;
        const QRegularExpressionMatch token = plateTokenPattern().match(line);
        // A plate inside a row replaces the current one and also holds for the rows after it.
        if (token.hasMatch())
            plate = normalizeEurowagPlate(token.captured());
        if (!plate)
            refuseDocument(doc, u"toll vehicle is missing."_s);
        QDateTime date;
        if (austrian) {
            const QDate day(2000 + start.captured(3).toInt(), start.captured(1).toInt(), start.captured(2).toInt());
            const int hour = start.captured(4).toInt();
            const int minute = start.captured(5).toInt();
            if (!day.isValid() || hour > 23 || minute > 59)
                refuseDocument(doc, u"invalid Austrian transaction date."_s);
            date = localAt(day, hour, minute);
        } else {
            date = localAt(parseSourceDate(sourceDatePattern().match(start.captured(1))));
        }
        // A service fee is part of the printed net and must stay among the rows; only its category
        // and description differ.
        const bool fee = line.contains(u"Такса за услуги"_s) || line.contains(u"Frais de service"_s);
        const qsizetype eur = line.indexOf(u"EUR"_s);
        // Austrian rows are cut at the first "EUR", so the last amount before the currency is used
        // and figures behind it are ignored.
        const QString figures = austrian && eur >= 0 ? line.left(eur) : line;
        rows << EurowagTransactionRow{.plate = *plate,
            .netCents = lastAmountCents(figures),
            .date = date,
            .description = fee ? u"Eurowag service fee"_s : coverCountry + u" toll"_s,
            .country = coverCountry,
            .category = fee ? EurowagImportCategory::other : EurowagImportCategory::toll,
            .vatRatePercent = rate};
    }
    // Once this passes, the rows are positive and sum to net, which is what the VAT allocation
    // relies on.
    if (rows.isEmpty() || std::any_of(rows.cbegin(), rows.cend(), [](const auto& row) { return row.netCents < 1; })
        || sumOfNet(rows) != net)
        refuseDocument(doc, u"toll transactions do not reconcile to the document."_s);
    allocateVatByLargestRemainder(rows, vat, net);

    ParsedEurowagDocument parsed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EurowagCostLine line = costLineOf(rows[i], doc + u':' + QString::number(i + 1), doc);
        line.vatKnown = !statement;
        line.reviewNote = statement ? u"VAT not stated on source statement; no tax treatment inferred."_s
                                    : u"Printed source totals and transaction dates retained."_s;
        parsed.lines << line;
    }
    parsed.source = {.number = doc,
        .fileName = source.fileName,
        .type = statement ? EurowagDocumentType::tollStatement : EurowagDocumentType::tollInvoice,
        .country = coverCountry,
        .netCents = net,
        .vatCents = vat,
        .vatEstablished = !statement,
        .financing = std::nullopt};
    return parsed;
}

// Reads three figures: a negative principal, a positive commission and their sum, for example
// -10000 + 250 = -9750. The total may be negative here, so there is no check for a positive net.
ParsedEurowagDocument parseVatFinancingDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry)
{
    const QString& doc = documentNumber;
    const QRegularExpression& zeroLead = regexOf(u"\\s0\\s");
    QStringList principal;
    QStringList commission;
    QStringList total;
    for (const QString& line : lines) {
        if (regexOf(u"^0\\s+0\\s+-").match(line).hasMatch() && line.contains(u"EUR"_s))
            principal << line;
        if (regexOf(u"^RCH\\s+0\\s+").match(line).hasMatch() && line.contains(u"EUR"_s))
            commission << line;
        // The separate 0 is the VAT column; with no VAT, net and gross must be equal.
        if (line.startsWith(u"Total Sum "_s) && line.endsWith(u"EUR"_s) && zeroLead.match(line).hasMatch()) {
            const QList<qint64> amounts = moneyCentsIn(line);
            if (amounts.size() == 2 && amounts[0] == amounts[1])
                total << line;
        }
    }
    if (principal.size() != 1 || commission.size() != 1 || total.size() != 1)
        refuseDocument(doc, u"unsupported financing specification; review the original."_s);
    // Reads the equal net and gross amounts before the first "EUR". The lines passed in were all
    // selected for containing it, so indexOf finds a position.
    const auto pairOf = [](const QString& line) {
        const QList<qint64> amounts = moneyCentsIn(line.left(line.indexOf(u"EUR"_s)));
        return amounts.size() == 2 && amounts[0] == amounts[1] ? std::optional<qint64>(amounts[0]) : std::nullopt;
    };
    const std::optional<qint64> p = pairOf(principal.front());
    const std::optional<qint64> c = pairOf(commission.front());
    const std::optional<qint64> t = pairOf(total.front());
    // The two patterns confirm that a zero VAT column stands between the net and gross of the
    // principal and commission lines.
    if (!p || !c || !t || *p >= 0 || *c <= 0 || *p + *c != *t
        || !regexOf(u"^0\\s+0\\s+\\S+\\s+0\\s+").match(principal.front()).hasMatch()
        || !regexOf(u"^RCH\\s+0\\s+\\S+\\s+0\\s+").match(commission.front()).hasMatch())
        refuseDocument(doc, u"financing principal, commission and printed total do not reconcile."_s);

    QString country = firstCapture(regexOf(u"Комисионна/Provize\\s+([A-Z]{2})\\s+RCH"), source.text);
    if (country.isEmpty())
        country = coverCountry;
    ParsedEurowagDocument parsed;
    parsed.source = {.number = doc,
        .fileName = source.fileName,
        .type = EurowagDocumentType::vatFinancing,
        .country = country,
        .netCents = *t,
        .vatCents = 0,
        .vatEstablished = true,
        .financing = EurowagFinancingSummary{*p, *c, 0, *t}};
    EurowagCostLine line;
    line.key = doc + u":commission"_s;
    line.category = EurowagImportCategory::other;
    // Only the commission becomes a cost. The line's net therefore differs from the source's net,
    // and the financing summary holds the figures that connect them.
    line.netCents = *c;
    line.documentNumber = doc;
    line.country = country;
    line.description = u"VAT financing commission"_s;
    line.vatKnown = true;
    // Zero is a known rate here, because of the reverse charge, unlike an empty rate.
    line.vatRatePercent = 0.0;
    line.date = localDay(findDateOfIssue(lines));
    line.reviewNote = u"Printed RCH / reverse charge. Financing principal is not an expense or VAT deduction. "
                      u"Provider balance requires review."_s;
    parsed.lines << line;
    return parsed;
}

// Builds one line from the cover amount without reading transactions. Errors of the amount and
// date readers are caught, so an unreadable total or date does not stop the document.
ParsedEurowagDocument parseReviewFallbackDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry, qint64 coverAmountCents)
{
    const QString& doc = documentNumber;
    const qint64 a = coverAmountCents;
    // Until a matching total is found, the whole cover amount counts as net and the VAT is marked
    // as not established.
    qint64 net = a;
    qint64 vat = 0;
    bool established = false;
    for (const QString& line : lines) {
        if (!line.contains(u"EUR"_s) || !line.contains(u"Total Sum"_s))
            continue;
        QList<qint64> amounts;
        // One unreadable total line is skipped so that a later one can still supply the split.
        try {
            amounts = moneyCentsIn(line.left(line.indexOf(u"EUR"_s)));
        } catch (const EurowagImportError&) {
            continue;
        }
        // The split is trusted only if its gross equals the cover amount: for 12100, the amounts
        // 10000, 2100, 12100 are taken.
        if (amounts.size() == 3 && amounts[0] + amounts[1] == a && amounts[2] == a) {
            net = amounts[0];
            vat = amounts[1];
            established = true;
            break;
        }
    }
    const QString& text = source.text;
    // The first match decides, and a text without any of these words is filed as a toll invoice.
    EurowagDocumentType type = EurowagDocumentType::tollInvoice;
    if (text.contains(u"FUEL_INVOICE"_s))
        type = EurowagDocumentType::fuelInvoice;
    else if (text.contains(u"Request for Payment"_s))
        type = EurowagDocumentType::paymentRequest;
    else if (text.contains(u"Statement"_s))
        type = EurowagDocumentType::tollStatement;
    else if (text.contains(u"COMMISSION"_s))
        type = EurowagDocumentType::feeInvoice;
    std::optional<QDate> issued;
    try {
        issued = findDateOfIssue(lines);
    } catch (const EurowagImportError&) {
        // The line is then left without a date.
        issued.reset();
    }

    ParsedEurowagDocument parsed;
    parsed.source = {.number = doc,
        .fileName = source.fileName,
        .type = type,
        .country = coverCountry,
        .netCents = net,
        .vatCents = vat,
        .vatEstablished = established,
        .financing = std::nullopt};
    EurowagCostLine line;
    line.key = doc + u":review"_s;
    line.category = EurowagImportCategory::other;
    line.netCents = net;
    line.vatCents = vat;
    line.documentNumber = doc;
    line.country = coverCountry;
    line.description = u"Source document "_s + doc + u" — review allocation"_s;
    line.vatKnown = established;
    line.date = localDay(issued);
    line.reviewNote = established
        ? u"Exact source totals; transaction allocation requires review."_s
        : u"VAT could not be established from this template. Review the original before claiming VAT."_s;
    parsed.lines << line;
    return parsed;
}

} // namespace quorvane
