#pragma once

// How the home dashboard shows the documents about to expire: the urgency of a document by the
// days the backend counted, the groups' labels and colours, and the days text of one document.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/HomeEnums.h"
#include "domain/home/HomeRecords.h"

#include <QList>

namespace quorvane {

// The palette role a bucket or a service level is drawn in.
enum class HomeColourRole { danger, warning, info, neutral, muted, success };

// Below 0 expired, 0-7 critical, 8-14 warning, anything later notice (nothing is filtered here).
DocumentUrgency documentUrgencyOf(qint64 daysUntilExpiration);
inline DocumentUrgency urgencyOf(const ExpiringDocument& document)
{
    return documentUrgencyOf(document.daysUntilExpiration);
}

// The expired and critical documents of the backend's groups, which the compact card announces in
// its banner; every document of the groups.
qint64 urgentDocumentCount(const QList<ExpiringDocumentGroup>& groups);
qint64 expiringDocumentCount(const QList<ExpiringDocumentGroup>& groups);

TextPair urgencyLabel(DocumentUrgency urgency);
// Expired and critical danger, warning warning, notice info (also on a document's own badge).
HomeColourRole urgencyColour(DocumentUrgency urgency);

// "3d ago" / "преди 3д" for an expired document, else "12 days" / "12 дни".
QString expiringDaysText(qint64 daysUntilExpiration, Language language);

// "+3 more" / "+3 още" for the documents or trucks a card leaves out; empty for none.
QString moreText(qsizetype hidden, Language language);

// A document's title as the row shows it: a worker's document of no name of its own comes with its
// type's stored value for a title, which is shown as the type's name in `language`.
QString expiringDocumentTitle(const ExpiringDocument& document, Language language);

// Where a document's owner opens: the truck's details, or the workers list for a person.
QString expiringDocumentOwnerLocation(const ExpiringDocument& document);

} // namespace quorvane
