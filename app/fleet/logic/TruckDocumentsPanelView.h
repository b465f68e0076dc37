#pragma once

// What the vehicle documents panel lists: the truck's documents by urgency of their expiry, the
// counts of the status chips, the rows the chip and the search leave, and which one is previewed.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"

#include <QDate>
#include <QHash>
#include <QList>

#include <optional>

namespace quorvane {

struct TruckDocumentsPanelView {
    // Every document; chips count these, whatever the search.
    QHash<DocumentFilter, int> counts;
    // Expired, expiring soon, valid, without expiry; by expiry day within a group, documents
    // without one by title.
    QList<TruckDocument> shown;
    // The stored selection when it is shown, else the first shown document with a file, else the
    // first shown; none when nothing is shown.
    std::optional<QString> selectedId;
};

TruckDocumentsPanelView truckDocumentsPanelView(const QList<TruckDocument>& documents, DocumentFilter filter,
    const QString& search, const std::optional<QString>& storedSelection, const QDate& today);

// "All", "EXPIRED", ... with a blank and the count.
QString truckDocumentChipText(DocumentFilter filter, int count, Language language);
// "1 document", "7 documents"; "1 документ", "7 документа".
QString truckDocumentsCountText(qsizetype count, Language language);
// A document's expiry day as the list rows and the preview footer show it: "Dec 19, 2026" in
// English, "19 дек 2026 г." in Bulgarian.
QString truckDocumentExpiryText(QDate day, Language language);

} // namespace quorvane
