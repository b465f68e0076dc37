/*
 * Turns the items of a model's answer into invoice lines, together with a list of issues that a
 * person should look at. Each item becomes a candidate, the candidates are sorted by position, and
 * runs of rows without an amount are folded into a neighbouring priced row. Only then is a single
 * misread number corrected against the net amount and the remaining rows copied out as lines. If
 * no line carries an amount, one line is built from the net or the total. Text that could not be
 * placed is reported as an issue, which lineIssueWarning turns into a sentence.
 */
#include "extraction/InvoiceLineItems.h"

#include "core/runtime/AppErrors.h"
#include "extraction/InvoiceFieldReading.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// One item while it is being sorted and merged. A row is priced, an explicit zero, or a zero row,
// and this decides its fate: priced rows can absorb others, explicit zeros keep their own line,
// zero rows are only context for another charge.
struct Candidate {
    qint64 position = 0;
    qsizetype sourceIndex = 0;
    QString description;
    double quantity = 1;
    InvoiceQuantityType quantityType = InvoiceQuantityType::none;
    double unitPrice = 0;
    std::optional<QString> vehicle;
    std::optional<QString> itemType;
    std::optional<QString> notes;
    bool explicitZero = false;

    double amount() const { return quantity * unitPrice; }
    // A not-a-number amount counts as priced.
    bool isPriced() const { return !(amount() == 0); }
    // Not the opposite of isPriced: an explicit zero with amount 0 answers false to both, so it
    // ends a run of zero rows and cannot take one over.
    bool isZeroRow() const { return amount() == 0 && !explicitZero; }
};

// Equal positions fall back to the place in the answer, so two different rows never compare as
// equal and every sort here gives one fixed order.
bool before(const Candidate& a, const Candidate& b)
{
    if (a.position != b.position)
        return a.position < b.position;
    return a.sourceIndex < b.sourceIndex;
}

// A key holding null counts as absent, so a later spelling can still supply the value. The result
// refers into the item or to a shared null, so the item must outlive it.
const Json& firstPresent(const Json& item, std::initializer_list<const char*> keys)
{
    static const Json none;
    for (const char* key : keys) {
        if (item.contains(key) && !item.at(key).is_null())
            return item.at(key);
    }
    return none;
}

std::optional<QString> trimmedOrNone(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = replyTextForm(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A missing, null or blank quantity is 1, because a lone price means one unit. An unreadable one
// is 0, which makes the amount 0 and the row unpriced.
double readQuantity(const Json& item)
{
    const Json& value = item.contains("quantity") ? item.at("quantity") : Json();
    const QString text = value.is_null() ? QString() : replyTextForm(value).trimmed();
    if (text.isEmpty())
        return 1;
    static const QRegularExpression spaces(u"\\s"_s);
    static const QRegularExpression literal(u"^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"_s);
    // The comma is taken as a decimal mark: "1,5" gives 1.5 and "1 000" gives 1000. "1.234,5"
    // becomes "1.234.5", fails the literal pattern and goes to parseAmountText with its original
    // text.
    const QString plain = QString(text).remove(spaces).replace(u',', u'.');
    if (literal.match(plain).hasMatch()) {
        bool ok = false;
        const double parsed = plain.toDouble(&ok);
        if (ok)
            return parsed;
    }
    return parseAmountText(text).value_or(0.0);
}

// Fractions are cut off, so 2.7 is position 2. A text must be a whole number; otherwise the
// zero-based index in the answer serves as the position.
qint64 readItemPosition(const Json& item, qsizetype index)
{
    const Json& value = firstPresent(item, {"position", "sourcePosition", "source_position"});
    if (value.is_number())
        return qint64(std::trunc(value.get<double>()));
    if (!value.is_null()) {
        bool ok = false;
        const qint64 read = replyTextForm(value).trimmed().toLongLong(&ok);
        if (ok)
            return read;
    }
    return index;
}

Candidate readItem(const Json& item, qsizetype index)
{
    Candidate c;
    c.sourceIndex = index;
    c.quantity = readQuantity(item);
    const Json& price = firstPresent(item, {"unitPrice", "unit_price", "amount"});
    // A missing or unreadable price becomes 0 rather than an error, so the row is later handled as
    // unpriced context.
    c.unitPrice = price.is_null() ? 0.0 : parseAmountText(replyTextForm(price)).value_or(0.0);
    c.description = trimmedOrNone(item.value("description", Json())).value_or(u"Item"_s);
    const Json& type = firstPresent(item, {"quantityType", "quantity_type"});
    if (type.is_string()) {
        if (const std::optional<InvoiceQuantityType> member =
                enumFromName<InvoiceQuantityType>(QString::fromStdString(type.get<std::string>())))
            c.quantityType = *member;
    }
    c.vehicle = trimmedOrNone(item.value("vehicle", Json()));
    // A stated vehicle wins; the description is searched for a plate only when none was given.
    if (!c.vehicle)
        c.vehicle = extractVehiclePlate(c.description);
    c.itemType = trimmedOrNone(firstPresent(item, {"itemType", "item_type"}));
    const Json& evidenceValue = firstPresent(item, {"priceEvidence", "price_evidence"});
    QString evidence = evidenceValue.is_null() ? QString() : replyTextForm(evidenceValue).trimmed().toLower();
    // Unifies spellings, so that "Explicit-Zero" and "explicit zero" both read as explicit_zero.
    evidence.replace(u'-', u'_').replace(u' ', u'_');
    const Json& flagValue = firstPresent(item, {"isIndependentZeroCharge", "independentZeroCharge",
        "isIndependentCommercialZeroCharge", "independent_commercial_zero_charge", "is_independent_zero_charge"});
    const bool flag = flagValue.is_boolean() ? flagValue.get<bool>()
                                             : (!flagValue.is_null() && replyTextForm(flagValue).trimmed().toLower() == u"true"_s);
    // Both the flag and the matching evidence are required. With only one of them, a row of amount
    // 0 stays a zero row and loses its own line.
    c.explicitZero = flag && (evidence == u"explicit_zero"_s || evidence == u"zero_explicit"_s);
    c.position = readItemPosition(item, index);
    c.notes = trimmedOrNone(item.value("notes", Json()));
    return c;
}

QString joinDescriptions(const QStringList& texts)
{
    QStringList kept;
    for (const QString& text : texts) {
        if (!text.trimmed().isEmpty())
            kept << text.trimmed();
    }
    return kept.join(u" | "_s);
}

// For comparison only: "AB-1234 cd" and "AB1234CD" give the same key. The stored vehicle text
// keeps its own form.
QString vehicleKey(const QString& text)
{
    static const QRegularExpression noise(u"[\\s.-]"_s);
    return text.toUpper().remove(noise);
}

// Collects the stated vehicle as well as a plate in the description, so one row can contribute two
// keys.
QSet<QString> vehicleKeys(const QList<const Candidate*>& candidates)
{
    QSet<QString> keys;
    for (const Candidate* c : candidates) {
        if (c->vehicle && !c->vehicle->trimmed().isEmpty())
            keys.insert(vehicleKey(*c->vehicle));
        if (const std::optional<QString> plate = extractVehiclePlate(c->description))
            keys.insert(vehicleKey(*plate));
    }
    return keys;
}

// Finds codes such as "WO-4471" or "12/345", and bare numbers of six digits or more. Case is
// ignored, so a hyphenated word like "anti-lock" counts as a token too.
QSet<QString> referenceTokens(const QString& text)
{
    static const QRegularExpression token(u"\\b(?:[A-Z0-9]{2,}[-/][A-Z0-9/-]{2,}|\\d{6,})\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> tokens;
    for (auto it = token.globalMatch(text); it.hasNext();)
        tokens.insert(it.next().captured(0).toUpper());
    return tokens;
}

// The tokens must already be upper case, as referenceTokens returns them. This is a substring
// test, so 123456 is also found inside 1234567.
bool mentionsAnyToken(const QString& text, const QSet<QString>& tokens)
{
    const QString upper = text.toUpper();
    return std::any_of(tokens.begin(), tokens.end(), [&](const QString& t) { return upper.contains(t); });
}

// Which of the two priced neighbours a run of unpriced rows belongs to: 0 previous, 1 next, -1 none.
int chooseZeroRowAnchor(const QList<const Candidate*>& run, const Candidate& previous, const Candidate& next)
{
    // Vehicles are tried before reference codes. A test decides only if exactly one neighbour
    // matches; if both or neither do, it says nothing. For example, a run naming AB1234CD goes to
    // the previous row when only that row names the same plate.
    const QSet<QString> keys = vehicleKeys(run);
    if (!keys.isEmpty()) {
        const bool p = vehicleKeys({&previous}).intersects(keys);
        const bool q = vehicleKeys({&next}).intersects(keys);
        if (p != q)
            return p ? 0 : 1;
    }
    QStringList descriptions;
    for (const Candidate* c : run)
        descriptions << c->description;
    const QSet<QString> tokens = referenceTokens(joinDescriptions(descriptions));
    if (!tokens.isEmpty()) {
        const bool p = mentionsAnyToken(previous.description, tokens);
        const bool q = mentionsAnyToken(next.description, tokens);
        if (p != q)
            return p ? 0 : 1;
    }
    return -1;
}

bool amountsReconcile(double sum, double expected)
{
    // A thousandth of the expected amount, but at least 0.02 and at most 100: for 10 the tolerance
    // is 0.02, for 5000 it is 5, and from 100000 upwards it stays at 100.
    const double tolerance = std::clamp(std::fabs(expected) * 0.001, 0.02, 100.0);
    return std::fabs(sum - expected) <= tolerance;
}

// Corrects at most one factor of one row, and only if that makes the whole sum agree with the net.
// It needs a finite net above zero. A not-a-number amount spoils the sum, so nothing is changed
// then.
void repairLocalizedNumbers(QList<Candidate>& candidates, QList<LineItemIssue>& issues, double net)
{
    if (!std::isfinite(net) || net <= 0)
        return;
    // These pointers refer into the candidates list, which must not grow or be reordered while
    // they are in use.
    QList<Candidate*> priced;
    for (Candidate& c : candidates) {
        if (c.isPriced())
            priced << &c;
    }
    if (priced.isEmpty())
        return;
    double sum = 0;
    for (const Candidate* c : priced)
        sum += c->amount();
    if (amountsReconcile(sum, net))
        return;
    // All quantities are tried before any unit price, and the larger divisors first. The first fit
    // wins, so changing this order can change which row is altered.
    for (const bool quantities : {true, false}) {
        for (Candidate* c : priced) {
            const double f = quantities ? c->quantity : c->unitPrice;
            // Only whole factors of 10 or more qualify, since a lost decimal mark leaves a whole
            // number; 12.5 still has its mark and is left alone.
            if (!std::isfinite(f) || f < 10 || std::fabs(f - std::round(f)) >= 0.000001)
                continue;
            const double other = quantities ? c->unitPrice : c->quantity;
            for (const double divisor : {1000.0, 100.0, 10.0}) {
                const double t = f / divisor;
                // Replaces this row's share of the sum. With rows of 2500 × 4 and 1 × 50 and a net
                // of 60, the sum 10050 becomes 10050 - 10000 + 4 × 2.5 = 60, so the quantity
                // becomes 2.5.
                const double newSum = sum - c->quantity * c->unitPrice + other * t;
                if (amountsReconcile(newSum, net)) {
                    (quantities ? c->quantity : c->unitPrice) = t;
                    issues.append({LineItemIssueKind::localizedNumberNormalization, c->description});
                    return;
                }
            }
        }
    }
}

} // namespace

// Returns the plate in upper case without blanks, so "ab 1234 cd" gives "AB1234CD". The strict
// pattern searches the whole text before the loose one starts, so a strict match late in the text
// beats an earlier loose one.
std::optional<QString> extractVehiclePlate(const QString& text)
{
    static const QRegularExpression strict(u"\\b[A-Z]{2}\\s?\\d{4}\\s?[A-Z]{2}\\b"_s);
    static const QRegularExpression loose(u"\\b[A-Z]{1,3}\\s?\\d{3,6}\\s?[A-Z]{1,3}\\b"_s);
    static const QSet<QString> stops{u"DOC"_s, u"INV"_s, u"NO"_s, u"ORDER"_s, u"PO"_s, u"REF"_s, u"WO"_s};
    static const QRegularExpression blanks(u"\\s"_s);
    const QString upper = text.trimmed().toUpper();
    for (const QRegularExpression* pattern : {&strict, &loose}) {
        for (auto it = pattern->globalMatch(upper); it.hasNext();) {
            const QString plate = it.next().captured(0).remove(blanks);
            qsizetype letters = 0;
            while (letters < plate.size() && plate.at(letters) >= u'A' && plate.at(letters) <= u'Z')
                ++letters;
            // The leading letters tell a document reference from a plate: "INV 12345 A" begins
            // with INV and is passed over, and the search goes on with the next match.
            if (!stops.contains(plate.left(letters)))
                return plate;
        }
    }
    return std::nullopt;
}

// Missing or null items are accepted and lead to the fallback line at the end. Items that are not
// a list, or an entry that is not an object, throw FormatError, so callers must be ready for that.
NormalizedLineItems normalizeExtractedLineItems(const Json& reply, double net, double total)
{
    NormalizedLineItems result;
    QList<Candidate> candidates;
    if (reply.contains("items") && !reply.at("items").is_null()) {
        const Json& items = reply.at("items");
        if (!items.is_array())
            throw FormatError(u"The answer's items are not a list."_s);
        for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
            if (!items.at(std::size_t(i)).is_object())
                throw FormatError(u"An item of the answer is not an object."_s);
            candidates << readItem(items.at(std::size_t(i)), i);
        }
    }
    // Must come before the grouping, which looks at adjacent rows. From here on rows are
    // identified by their index, so the list must keep its order and size.
    std::stable_sort(candidates.begin(), candidates.end(), before);

    // Unpriced rows and the priced charge each run belongs to.
    QList<qsizetype> anchors;
    // Keyed by the index of the priced row. The separate anchors list keeps the order of
    // discovery, which a hash does not, so issues come out in a stable order.
    QHash<qsizetype, QList<qsizetype>> attached;
    QList<qsizetype> unresolved;
    for (qsizetype i = 0; i < candidates.size();) {
        if (!candidates[i].isZeroRow()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < candidates.size() && candidates[end].isZeroRow())
            ++end;
        QList<const Candidate*> run;
        QStringList descriptions;
        for (qsizetype k = i; k < end; ++k) {
            run << &candidates[k];
            descriptions << candidates[k].description;
        }
        // Only the rows directly beside the run count. An explicit zero there is no priced
        // neighbour, and the search does not look past it.
        const qsizetype previous = i > 0 && candidates[i - 1].isPriced() ? i - 1 : -1;
        const qsizetype next = end < candidates.size() && candidates[end].isPriced() ? end : -1;
        qsizetype anchor = -1;
        // With a single priced neighbour the run goes to it without further evidence. With two,
        // the texts must decide, or the run stays unresolved.
        if ((previous >= 0) != (next >= 0)) {
            anchor = previous >= 0 ? previous : next;
        } else if (previous >= 0) {
            const int choice = chooseZeroRowAnchor(run, candidates[previous], candidates[next]);
            if (choice >= 0)
                anchor = choice == 0 ? previous : next;
            else
                result.issues.append({LineItemIssueKind::ambiguousNoPriceContext, joinDescriptions(descriptions)});
        } else {
            result.issues.append({LineItemIssueKind::unresolvedNoPriceContext, joinDescriptions(descriptions)});
        }
        for (qsizetype k = i; k < end; ++k) {
            if (anchor >= 0) {
                // A priced row can receive two runs, one from before it and one from after it, but
                // must be merged only once.
                if (!anchors.contains(anchor))
                    anchors << anchor;
                attached[anchor] << k;
            } else {
                unresolved << k;
            }
        }
        i = end;
    }

    for (const qsizetype anchor : anchors) {
        QList<qsizetype> rows = attached.value(anchor);
        rows << anchor;
        // Puts the priced row back among its context rows, so the joined description follows the
        // order of positions.
        std::sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) { return before(candidates[a], candidates[b]); });
        QStringList descriptions;
        for (const qsizetype row : rows)
            descriptions << candidates[row].description;
        Candidate& owner = candidates[anchor];
        owner.description = joinDescriptions(descriptions);
        QStringList seen;
        const auto see = [&](const QString& value) {
            if (!seen.contains(value))
                seen << value;
        };
        for (const qsizetype row : rows) {
            const Candidate& c = candidates[row];
            if (c.vehicle && !c.vehicle->trimmed().isEmpty())
                see(c.vehicle->trimmed());
            if (const std::optional<QString> plate = extractVehiclePlate(c.description))
                see(*plate);
        }
        const QString joined = joinDescriptions(descriptions);
        // With several different vehicles none is chosen: the owner keeps what it had, even if
        // that is nothing, and the conflict is reported.
        if (seen.size() > 1) {
            result.issues.append({LineItemIssueKind::conflictingVehicleAttribution, joined});
        } else if (seen.size() == 1) {
            if (!owner.vehicle)
                owner.vehicle = seen.first();
            if (owner.vehicle->toUpper() != seen.first().toUpper())
                result.issues.append({LineItemIssueKind::conflictingVehicleAttribution, joined});
        }
    }

    // Runs after merging, so an issue raised here carries the joined description. It must precede
    // the copying below, or the lines would keep the uncorrected number.
    repairLocalizedNumbers(candidates, result.issues, net);

    for (const Candidate& c : candidates) {
        // Zero rows end here. Their text lives on in the owner's description or in an issue.
        if (!c.isPriced() && !c.explicitZero)
            continue;
        InvoiceLineItem line;
        line.position = c.position;
        line.description = c.description;
        line.quantity = c.quantity;
        line.quantityType = c.quantityType;
        line.unitPrice = c.unitPrice;
        line.vehicle = c.vehicle;
        line.itemType = c.itemType;
        line.notes = c.notes;
        result.lines << line;
    }

    const bool anyAmount = std::any_of(result.lines.begin(), result.lines.end(),
        [](const InvoiceLineItem& line) { return line.netAmount() != 0; });
    // Explicit zeros alone do not count as an amount, so the fallback line can be added after
    // them. With a net of 0 and a total of 120 it is 1 × 120; if neither is above zero, no line is
    // added.
    if (!anyAmount) {
        std::optional<double> amount;
        QString description;
        if (net > 0) {
            amount = net;
            description = u"Subtotal amount from invoice"_s;
        } else if (total > 0) {
            amount = total;
            description = u"Total amount from invoice"_s;
        }
        if (amount) {
            // Unplaced text joins the fallback line because no priced row exists to hold it. When
            // there are priced lines, it appears only in the issues.
            if (!unresolved.isEmpty()) {
                std::sort(unresolved.begin(), unresolved.end(),
                    [&](qsizetype a, qsizetype b) { return before(candidates[a], candidates[b]); });
                QStringList texts{description};
                for (const qsizetype row : unresolved)
                    texts << candidates[row].description;
                description = joinDescriptions(texts);
            }
            InvoiceLineItem line;
            line.position = 0;
            line.quantity = 1;
            line.quantityType = InvoiceQuantityType::none;
            line.unitPrice = *amount;
            line.description = description;
            result.lines << line;
        }
    }
    return result;
}

QString lineIssueWarning(const LineItemIssue& issue)
{
    switch (issue.kind) {
    case LineItemIssueKind::ambiguousNoPriceContext:
        return u"OCR could not safely assign this no-price context to one paid line; review it manually: "_s + issue.text;
    case LineItemIssueKind::conflictingVehicleAttribution:
        return u"OCR found conflicting truck attribution in one charge; review the vehicle manually: "_s + issue.text;
    case LineItemIssueKind::localizedNumberNormalization:
        return u"OCR normalized a localized quantity or price to match the printed invoice subtotal; review the line "
               "item: "_s
            + issue.text;
    case LineItemIssueKind::unresolvedNoPriceContext:
        return u"OCR found no-price source text without a safe paid line; review it manually: "_s + issue.text;
    }
    // Reached only for a kind that has no case above; the bare text is then still shown.
    return issue.text;
}

} // namespace quorvane
