/*
 * Turns a truck's documents into the rows, chip counts and selected row of a panel, and words the
 * texts that go with them. Documents are paired with their expiry status for the given day,
 * sorted, counted, narrowed by chip and search, and then one remaining row is selected. Nothing is
 * kept between calls, so a new day, chip or search needs a new call.
 */
#include "fleet/logic/TruckDocumentsPanelView.h"

#include "fleet/logic/TruckDocuments.h"

#include <QLocale>

#include <algorithm>

namespace quorvane {

namespace {

// The rank is the first sort key, lower listed earlier. The return after the switch covers a value
// outside the four cases and ranks it last.
int groupOf(DocumentExpirationStatus status)
{
    switch (status) {
    case DocumentExpirationStatus::expired:
        return 0;
    case DocumentExpirationStatus::expiringSoon:
        return 1;
    case DocumentExpirationStatus::valid:
        return 2;
    case DocumentExpirationStatus::noExpiration:
        return 3;
    }
    return 3;
}

DocumentFilter filterOf(DocumentExpirationStatus status)
{
    switch (status) {
    case DocumentExpirationStatus::expired:
        return DocumentFilter::expired;
    case DocumentExpirationStatus::expiringSoon:
        return DocumentFilter::expiringSoon;
    case DocumentExpirationStatus::valid:
        return DocumentFilter::valid;
    case DocumentExpirationStatus::noExpiration:
        return DocumentFilter::noExpiration;
    }
    return DocumentFilter::noExpiration;
}

} // namespace

TruckDocumentsPanelView truckDocumentsPanelView(const QList<TruckDocument>& documents, DocumentFilter filter,
    const QString& search, const std::optional<QString>& storedSelection, const QDate& today)
{
    TruckDocumentsPanelView view;
    struct Entry {
        TruckDocument document;
        DocumentExpirationStatus status;
    };
    QList<Entry> entries;
    for (const TruckDocument& document : documents)
        entries.append({document, expirationStatus(document, today)});
    // The sort is stable, so two documents with the same status and expiry day keep their order
    // from `documents`, even when their titles differ.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int groupA = groupOf(a.status);
        const int groupB = groupOf(b.status);
        if (groupA != groupB)
            return groupA < groupB;
        const auto& dayA = a.document.expirationDate;
        const auto& dayB = b.document.expirationDate;
        if (dayA && dayB)
            return *dayA < *dayB;
        // Two dated documents were settled above, so here exactly one has a day and goes first.
        // Titles decide only between two undated ones.
        if (dayA || dayB)
            return bool(dayA);
        return a.document.title < b.document.title; // code units: upper case first
    });
    const QString needle = search.trimmed().toLower();
    view.counts[DocumentFilter::all] = int(entries.size());
    for (const Entry& entry : entries) {
        // Counted before the chip and search checks below. A status no document has gets no entry
        // in the hash.
        ++view.counts[filterOf(entry.status)];
        if (filter != DocumentFilter::all && filterOf(entry.status) != filter)
            continue;
        // Blanks join the three fields, so a search can span two of them: title "Policy" with file
        // "a.pdf" matches "policy a".
        const QString text = (entry.document.title + u' ' + entry.document.fileName.value_or(QString()) + u' '
                                 + entry.document.customTypeName.value_or(QString()))
                                 .toLower();
        if (!needle.isEmpty() && !text.contains(needle))
            continue;
        view.shown.append(entry.document);
    }
    // Only shown rows are compared, so a stored selection hidden by the chip or the search falls
    // through to the choices below.
    for (const TruckDocument& document : view.shown) {
        if (storedSelection && document.id == *storedSelection)
            view.selectedId = document.id;
    }
    if (!view.selectedId) {
        for (const TruckDocument& document : view.shown) {
            if (hasFile(document)) {
                view.selectedId = document.id;
                break;
            }
        }
    }
    if (!view.selectedId && !view.shown.isEmpty())
        view.selectedId = view.shown.first().id;
    return view;
}

QString truckDocumentChipText(DocumentFilter filter, int count, Language language)
{
    TextPair label{"All", "Всички"};
    switch (filter) {
    case DocumentFilter::all:
        break;
    case DocumentFilter::expired:
        label = {"EXPIRED", "ИЗТЕКЪЛ"};
        break;
    case DocumentFilter::expiringSoon:
        label = {"EXPIRING SOON", "ИЗТИЧА СКОРО"};
        break;
    case DocumentFilter::valid:
        label = {"VALID", "ВАЛИДЕН"};
        break;
    case DocumentFilter::noExpiration:
        label = {"No expiry date set", "Не е зададена дата на изтичане"};
        break;
    }
    return label.pick(language) + u' ' + QString::number(count);
}

QString truckDocumentsCountText(qsizetype count, Language language)
{
    if (count == 1)
        return TextPair{"1 document", "1 документ"}.pick(language);
    return QString::number(count) + TextPair{" documents", " документа"}.pick(language);
}

QString truckDocumentExpiryText(QDate day, Language language)
{
    // The locale follows the chosen language, not the system settings, and the quotes in the
    // Bulgarian pattern make "г." literal text.
    return language == Language::english ? QLocale(QLocale::English).toString(day, QStringLiteral("MMM d, yyyy"))
                                         : QLocale(QLocale::Bulgarian).toString(day, QStringLiteral("d MMM yyyy 'г.'"));
}

} // namespace quorvane
