#pragma once

// The pure rules of the address book screens and editor: filtering and sorting the book, the
// preferred-loading-time texts, the stored time form, and the duplicate test.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/PlaceSearchRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace quorvane {

// All entries for an empty text; otherwise those whose company name, address or last comment,
// lower-cased, contains the lower-cased (untrimmed) text, in the given order.
QList<Address> filterAddressesByQuery(const QList<Address>& addresses, const QString& query);

// Most used first; equal counts by company name in code-unit order (case-sensitive).
QList<Address> sortAddressesByUsage(QList<Address> addresses);

// Whether the entry can be placed on the map: both lat and lng are present.
bool addressHasCoordinates(const Address& address);
// The plain arithmetic mean of the entries' latitudes and of their longitudes (no wrapping at the
// antimeridian); none for an empty list. Give it mapped entries only.
std::optional<GoogleLatLng> meanAddressPosition(const QList<Address>& mapped);

// The time of day of a stored text: trimmed, split at ":", the first two parts as hour (0-23)
// and minute (0-59); further parts (seconds) are ignored. None when it cannot be read.
std::optional<QTime> parseHourMinute(const std::optional<QString>& text);

// A stored time shown as two-digit hour and minute; a text that cannot be read as it is.
QString formatPreferredLoadingTime(const QString& stored);

// The entry's preferred loading time as shown on tiles, sheets and the detail panel:
// "No specific time" for kind none, "Not set" without a time, "Before 08:00" for a deadline,
// "08:00 - 12:00" for a slot with an end, else the time alone.
QString preferredLoadingTimeLabel(const Address& address, Language language);
// Whether the time chip is shown: a time is stored or the kind is none.
bool showsPreferredTimeChip(const Address& address);

// "HH:mm:00", or none for no time.
std::optional<QString> formatTimeForStorage(const std::optional<QTime>& time);

// How often an entry was used: "1 time" / "1 път", otherwise "<n> times" / "<n> пъти".
QString usageCountText(qint64 count, Language language);

// The editor's label of its time control (see the editor's table of texts).
QString formatLoadingTimeLabel(std::optional<ActivityTimeType> type, std::optional<QTime> time,
                               std::optional<QTime> slotEnd, Language language);

// The ActivityTimeType named exactly `stored`; fixed for an unknown name; none when nothing is
// stored.
std::optional<ActivityTimeType> storedActivityTimeType(const std::optional<QString>& stored);

// Lower case without blanks and separators (, . ; : - – — / \): "Sofia, ul. Vitosha 1" and
// "sofia ul vitosha 1" share the key.
QString normalizeAddressKey(const QString& text);

// The first saved entry that may be the same place (same place id, or the same address key and,
// when a company name is given, the same company key); the edited entry itself is skipped.
std::optional<Address> findDuplicateAddress(const QString& address, const QList<Address>& saved,
                                            const QString& companyName, const std::optional<QString>& editedId,
                                            const std::optional<QString>& placeId);

} // namespace quorvane
