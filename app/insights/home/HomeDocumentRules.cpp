/*
 * Turns the expiry data of documents into what the dashboard shows: urgency buckets, counts,
 * labels, colour roles, titles and the location of the owner. The functions keep no state, and
 * labels and colours both go by the bucket.
 */
#include "insights/home/HomeDocumentRules.h"

#include "domain/catalogue/WorkerDocumentTitles.h"

#include <QUrl>

namespace quorvane {

// The tests run in ascending order, so each needs only its upper bound: -1 is expired, 0 and 7
// critical, 8 and 14 warning, 15 notice.
DocumentUrgency documentUrgencyOf(qint64 daysUntilExpiration)
{
    if (daysUntilExpiration < 0)
        return DocumentUrgency::expired;
    if (daysUntilExpiration <= 7)
        return DocumentUrgency::critical;
    if (daysUntilExpiration <= 14)
        return DocumentUrgency::warning;
    return DocumentUrgency::notice;
}

// Goes by the urgency each group already carries and adds up the groups' counts, not the number of
// groups.
qint64 urgentDocumentCount(const QList<ExpiringDocumentGroup>& groups)
{
    qint64 urgent = 0;
    for (const ExpiringDocumentGroup& group : groups)
        if (group.urgency == DocumentUrgency::expired || group.urgency == DocumentUrgency::critical)
            urgent += group.count;
    return urgent;
}

qint64 expiringDocumentCount(const QList<ExpiringDocumentGroup>& groups)
{
    qint64 all = 0;
    for (const ExpiringDocumentGroup& group : groups)
        all += group.count;
    return all;
}

TextPair urgencyLabel(DocumentUrgency urgency)
{
    switch (urgency) {
    case DocumentUrgency::expired:
        return {"Expired", "Изтекли"};
    case DocumentUrgency::critical:
        return {"Critical (0-7 days)", "Критични (0-7 дни)"};
    case DocumentUrgency::warning:
        return {"Warning (8-14 days)", "Предупреждение (8-14 дни)"};
    // Leaves the switch for the return below it, so every path returns a value.
    case DocumentUrgency::notice:
        break;
    }
    return {"Notice (15-30 days)", "Известие (15-30 дни)"};
}

HomeColourRole urgencyColour(DocumentUrgency urgency)
{
    switch (urgency) {
    case DocumentUrgency::expired:
    case DocumentUrgency::critical:
        return HomeColourRole::danger;
    case DocumentUrgency::warning:
        return HomeColourRole::warning;
    case DocumentUrgency::notice:
        break;
    }
    return HomeColourRole::info;
}

QString expiringDaysText(qint64 daysUntilExpiration, Language language)
{
    // The sign is dropped because the words carry it: -3 gives "3d ago", while 0 is not yet
    // expired and gives "0 days".
    const QString days = QString::number(daysUntilExpiration < 0 ? -daysUntilExpiration : daysUntilExpiration);
    if (daysUntilExpiration < 0)
        return language == Language::english ? days + u"d ago"_qs : u"преди "_qs + days + u"д"_qs;
    return days + (language == Language::english ? u" days"_qs : u" дни"_qs);
}

QString moreText(qsizetype hidden, Language language)
{
    if (hidden <= 0)
        return {};
    return u"+"_qs + QString::number(hidden) + (language == Language::english ? u" more"_qs : u" още"_qs);
}

QString expiringDocumentTitle(const ExpiringDocument& document, Language language)
{
    // A title that differs from the stored type was given by someone and is kept, as is any truck
    // document's title.
    if (document.entityType == u"truck" || document.title != document.documentType)
        return document.title;
    if (const std::optional<WorkerDocumentType> type = enumFromStored<WorkerDocumentType>(document.documentType))
        return workerDocumentTypeTitle(*type, std::nullopt, language);
    // A stored type that matches no known one is shown as it stands.
    return document.title;
}

QString expiringDocumentOwnerLocation(const ExpiringDocument& document)
{
    // The id is encoded to stay one path segment; any entity type other than "truck" leads to the
    // workers list.
    if (document.entityType == u"truck")
        return u"/transport/fleet/trucks/"_qs + QString::fromLatin1(QUrl::toPercentEncoding(document.entityId));
    return u"/people/workers"_qs;
}

} // namespace quorvane
