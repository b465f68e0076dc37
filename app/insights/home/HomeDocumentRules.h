#pragma once

// How the home dashboard sorts the documents about to expire: four urgency buckets by the days the
// backend counted, their labels, and the days text of one document.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/HomeEnums.h"

#include <QList>

#include <array>
#include <utility>

namespace quorvane {

// The palette role a bucket or a service level is drawn in.
enum class HomeColourRole { danger, warning, info, neutral, muted, success };

// Below 0 expired, 0-7 critical, 8-14 warning, anything later notice (nothing is filtered here).
DocumentUrgency documentUrgencyOf(qint64 daysUntilExpiration);
inline DocumentUrgency urgencyOf(const ExpiringDocument& document)
{
    return documentUrgencyOf(document.daysUntilExpiration);
}

qsizetype countByUrgency(const QList<ExpiringDocument>& documents, DocumentUrgency urgency);

// Every bucket in urgency order with its documents in list order (empty buckets included).
using UrgencyGroups = std::array<std::pair<DocumentUrgency, QList<ExpiringDocument>>, 4>;
UrgencyGroups groupByUrgency(const QList<ExpiringDocument>& documents);

// The expired and critical documents, which the compact card announces in its banner.
qsizetype urgentDocumentCount(const QList<ExpiringDocument>& documents);

TextPair urgencyLabel(DocumentUrgency urgency);
// Expired and critical danger, warning warning, notice info (also on a document's own badge).
HomeColourRole urgencyColour(DocumentUrgency urgency);

// "3d ago" / "преди 3д" for an expired document, else "12 days" / "12 дни".
QString expiringDaysText(qint64 daysUntilExpiration, Language language);

// "+3 more" / "+3 още" for the documents or trucks a card leaves out; empty for none.
QString moreText(qsizetype hidden, Language language);

// Where a document's owner opens: the truck's details, or the workers list for a person.
QString expiringDocumentOwnerLocation(const ExpiringDocument& document);

} // namespace quorvane
