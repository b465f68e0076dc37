/*
 * Links an invoice to known work orders through the reference numbers written in its texts. The
 * orders are indexed under normalised keys, and each text is turned into candidate keys by the
 * same rules, so a change to the normalising has to reach both sides or lookups stop meeting. A
 * text gives a link only when its candidates lead to one order id. matchInvoiceToTripReferences
 * drives the whole: lines first, then the invoice's own texts, then the merged ids, and last the
 * notes for the user.
 */
#include "extraction/api/WorkOrderReferences.h"

#include "core/util/EcmaRegex.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Tests plain ASCII ranges, so Cyrillic letters and lower case do not count; callers upper-case
// the text first.
bool isReferenceKeyChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The key without "-", "_" and "/".
QString withoutReferenceSeparators(const QString& key)
{
    QString bare;
    bare.reserve(key.size());
    for (const QChar c : key) {
        if (c != u'-' && c != u'_' && c != u'/')
            bare.append(c);
    }
    return bare;
}

// The label must stand at the start or after white space or "(", and be followed by white space or
// one of ":", "#", "№", so "tripod 5" is no label. In "Work order no. 77/05.03.2024" the captured
// group is "77/05.03.2024"; dots are allowed in it so that an attached date is captured whole and
// can be cut off later.
const QRegularExpression& referenceLabelPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        u"(?:^|[\\s(])(?:номер\\s+на\\s+заявка|транспортна\\s+заявка|заявка|курс|work\\s*order|transport\\s*order|trip)"
        "(?=\\s|[:#№])\\s*(?:number|no\\.?|id|№|#|:)?\\s*[:#№]?\\s*([A-Z0-9][A-Z0-9._/-]*)"_s,
        RegexCase::insensitive);
    return pattern;
}

// Case-sensitive and at least four characters long, so it needs upper-cased text, and a short
// number such as "77" is found only behind a label.
const QRegularExpression& referenceTokenPattern()
{
    static const QRegularExpression pattern = ecmaRegex(u"[A-Z0-9][A-Z0-9/_-]{3,}"_s);
    return pattern;
}

// Matches a date joined by a slash at the very end, with an optional "г." and full stop after it.
// The three groups are day, month and year.
const QRegularExpression& referenceDateSuffixPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(u"/([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})(?:\\s*г\\.?)?\\.?$"_s, RegexCase::insensitive);
    return pattern;
}

bool blankReferenceText(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// Both forms of a key, the second without separators; nothing for an empty key.
void addReferenceKeyForms(const QString& key, QSet<QString>& into)
{
    if (key.isEmpty())
        return;
    into.insert(key);
    into.insert(withoutReferenceSeparators(key));
}

// The ids of the work orders listed under a key, each once.
QSet<QString> tripIdsUnderKey(const TripReferenceIndex& index, const QString& key)
{
    QSet<QString> ids;
    const auto hit = index.constFind(key);
    if (hit != index.constEnd()) {
        for (const TripReference& trip : *hit)
            ids.insert(trip.id);
    }
    return ids;
}

// The candidates in a fixed order, so that the notes do not depend on hashing.
QStringList orderedReferenceCandidates(const QString& text)
{
    QStringList keys = referenceCandidates(text).values();
    keys.sort();
    return keys;
}

} // namespace

QString referenceKey(const QString& text)
{
    // Upper-cased, then every leading and trailing character other than A-Z and 0-9 cut.
    const QString upper = text.toUpper();
    qsizetype from = 0;
    qsizetype to = upper.size();
    while (from < to && !isReferenceKeyChar(upper.at(from)))
        ++from;
    while (to > from && !isReferenceKeyChar(upper.at(to - 1)))
        --to;
    return upper.mid(from, to - from);
}

QString stripDateSuffix(const QString& reference)
{
    const QString trimmed = reference.trimmed();
    const QRegularExpressionMatch match = referenceDateSuffixPattern().match(trimmed);
    if (!match.hasMatch())
        return trimmed;
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int year = match.captured(3).toInt();
    // Only a real calendar date is cut: "77/05.03.2024" becomes "77", while "77/31.02.2024" stays
    // whole because 31 February does not exist.
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day)
        return trimmed;
    return trimmed.left(match.capturedStart(0));
}

QStringList findLabelledReferences(const QString& text)
{
    QStringList references;
    QRegularExpressionMatchIterator matches = referenceLabelPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QString captured = matches.next().captured(1);
        // The label pattern also captures an ordinary word, as "to" in "trip to Sofia"; requiring
        // a digit drops it.
        if (std::any_of(captured.begin(), captured.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            references.append(stripDateSuffix(captured));
    }
    return references;
}

// Joins two sources, labelled references and free tokens, in one set. "Trip ab-12" gives "AB-12"
// and "AB12" from both, held once each; the result is unordered.
QSet<QString> referenceCandidates(const QString& text)
{
    QSet<QString> candidates;
    for (const QString& reference : findLabelledReferences(text))
        addReferenceKeyForms(referenceKey(reference), candidates);
    QRegularExpressionMatchIterator tokens = referenceTokenPattern().globalMatch(text.toUpper());
    while (tokens.hasNext())
        addReferenceKeyForms(referenceKey(tokens.next().captured(0)), candidates);
    return candidates;
}

TripReferenceIndex buildTripReferenceIndex(const QList<TripReference>& workOrders)
{
    TripReferenceIndex index;
    index.reserve(workOrders.size() * 4);
    for (const TripReference& trip : workOrders) {
        // At most four keys: the trip number's two forms and the order number's two forms.
        QString keys[4];
        int count = 0;
        const auto add = [&](const QString& key) {
            if (key.isEmpty())
                return;
            // A number without separators has two equal forms, and the order number may repeat the
            // trip number; skipping repeats keeps the count within the four slots.
            for (int i = 0; i < count; ++i) {
                if (keys[i] == key)
                    return;
            }
            keys[count++] = key;
        };
        const QString number = referenceKey(trip.tripNumber);
        add(number);
        add(withoutReferenceSeparators(number));
        if (!blankReferenceText(trip.supplierOrderNumber)) {
            const QString order = referenceKey(*trip.supplierOrderNumber);
            add(order);
            add(withoutReferenceSeparators(order));
        }
        for (int i = 0; i < count; ++i) {
            QList<TripReference>& listed = index[keys[i]];
            // Two orders may share a key, and both stay listed, which is what later makes the key
            // ambiguous. The same id is listed once per key.
            if (std::none_of(listed.cbegin(), listed.cend(), [&trip](const TripReference& held) { return held.id == trip.id; }))
                listed.append(trip);
        }
    }
    return index;
}

// Gathers hits over all candidates and gives up at the second distinct id, whether one key lists
// two orders or two keys lead to different ones. The unordered walk therefore cannot change which
// id is returned.
std::optional<TripReference> findUniqueTrip(const QString& text, const TripReferenceIndex& index)
{
    std::optional<TripReference> found;
    for (const QString& candidate : referenceCandidates(text)) {
        const auto hit = index.constFind(candidate);
        if (hit == index.constEnd())
            continue;
        for (const TripReference& trip : *hit) {
            if (!found)
                found = trip;
            else if (found->id != trip.id)
                return std::nullopt;
        }
    }
    return found;
}

std::optional<TripReference> findInvoiceLevelTrip(const Invoice& invoice, const TripReferenceIndex& index)
{
    // The purchase order number goes first; the notes are tried when it is blank, unknown or
    // ambiguous.
    for (const std::optional<QString>& text : {invoice.purchaseOrderNumber, invoice.notes}) {
        if (blankReferenceText(text))
            continue;
        if (std::optional<TripReference> trip = findUniqueTrip(*text, index))
            return trip;
    }
    return std::nullopt;
}

InvoiceLineItem linkLineItemToTrip(const InvoiceLineItem& line, const TripReferenceIndex& index)
{
    // A line that already has a trip id is never relinked.
    if (!blankReferenceText(line.tripId))
        return line;
    QStringList texts{line.description};
    if (!blankReferenceText(line.notes))
        texts.append(*line.notes);
    if (!blankReferenceText(line.vehicle))
        texts.append(*line.vehicle);
    // Each text is judged alone, in the order description, notes, vehicle, and the first with a
    // unique trip wins. An ambiguous description does not stop the notes from deciding.
    for (const QString& text : texts) {
        if (const std::optional<TripReference> trip = findUniqueTrip(text, index)) {
            InvoiceLineItem linked = line;
            linked.tripId = trip->id;
            return linked;
        }
    }
    return line;
}

// Keeps first-seen order: ids already on the invoice, then the invoice-level one, then those of
// the lines. Blank and repeated ids are dropped, so the result can differ from the given list even
// when nothing new was linked.
QList<QString> mergeTripIds(const QList<QString>& tripIds, const std::optional<QString>& invoiceTripId,
    const QList<InvoiceLineItem>& linkedLines)
{
    QList<QString> merged;
    const auto add = [&merged](const QString& id) {
        if (!merged.contains(id))
            merged.append(id);
    };
    for (const QString& id : tripIds) {
        if (!id.trimmed().isEmpty())
            add(id);
    }
    if (!blankReferenceText(invoiceTripId))
        add(*invoiceTripId);
    for (const InvoiceLineItem& line : linkedLines) {
        if (!blankReferenceText(line.tripId))
            add(*line.tripId);
    }
    return merged;
}

QStringList workOrderReferenceNotes(const TripReferenceIndex& index, const Invoice& invoice)
{
    QStringList texts;
    for (const std::optional<QString>& text : {invoice.purchaseOrderNumber, invoice.notes}) {
        if (!blankReferenceText(text))
            texts.append(*text);
    }
    for (const InvoiceLineItem& line : invoice.items) {
        texts.append(line.description);
        if (!blankReferenceText(line.notes))
            texts.append(*line.notes);
        if (!blankReferenceText(line.vehicle))
            texts.append(*line.vehicle);
    }
    QStringList notes;
    QSet<QString> labelled;
    for (const QString& text : texts) {
        bool matched = false;
        bool seen = false;
        for (const QString& candidate : orderedReferenceCandidates(text)) {
            const qsizetype ids = tripIdsUnderKey(index, candidate).size();
            // One candidate with exactly one order is enough for the "possible" note. This is
            // looser than findUniqueTrip: a text naming two different orders gets this note but no
            // link.
            if (ids == 1) {
                matched = true;
                break;
            }
            if (ids > 1)
                seen = true;
        }
        // Texts whose candidates are all absent from the index yield no note, so ordinary
        // descriptions stay silent.
        if (!matched && !seen)
            continue;
        const QString label = text.trimmed();
        // Lines often repeat the same text; it is noted once, compared after trimming.
        if (labelled.contains(label))
            continue;
        labelled.insert(label);
        notes.append(matched ? u"Possible work-order reference found in \""_s + label + u"\"."_s
                             : u"Work-order reference in \""_s + label + u"\" is ambiguous or unmatched and was not auto-linked."_s);
    }
    return notes;
}

InvoiceTripMatch matchInvoiceToTripReferences(const Invoice& invoice, const QList<TripReference>& workOrders)
{
    if (workOrders.isEmpty())
        return InvoiceTripMatch{invoice, {}};
    const TripReferenceIndex index = buildTripReferenceIndex(workOrders);
    QList<InvoiceLineItem> linked;
    linked.reserve(invoice.items.size());
    for (const InvoiceLineItem& line : invoice.items)
        linked.append(linkLineItemToTrip(line, index));
    const std::optional<TripReference> invoiceTrip = findInvoiceLevelTrip(invoice, index);
    std::optional<QString> invoiceTripId;
    if (invoiceTrip)
        invoiceTripId = invoiceTrip->id;
    // Needs the linked lines, not the invoice's original ones, so that ids found just now reach
    // the invoice's list.
    QList<QString> merged = mergeTripIds(invoice.tripIds, invoiceTripId, linked);
    QStringList notes = workOrderReferenceNotes(index, invoice);
    // With nothing changed the invoice goes back as given, though notes may still accompany it.
    if (linked == invoice.items && merged == invoice.tripIds)
        return InvoiceTripMatch{invoice, std::move(notes)};
    Invoice copy = invoice;
    copy.items = std::move(linked);
    copy.tripIds = std::move(merged);
    return InvoiceTripMatch{std::move(copy), std::move(notes)};
}

} // namespace quorvane
