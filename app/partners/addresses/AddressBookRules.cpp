/*
 * Holds the calculations behind the address book's list, map and editor, as functions that keep
 * nothing between calls. Times are stored as text: formatTimeForStorage writes them,
 * parseHourMinute reads them back, and the labels show them without seconds. Addresses and company
 * names are compared through normalizeAddressKey, on which findDuplicateAddress builds. Labels
 * come in English and Bulgarian and are picked by the language passed in.
 */
#include "partners/addresses/AddressBookRules.h"

#include "core/shell/CommonTexts.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {
namespace addressBookRulesTexts {
constexpr TextPair noSpecificTime{"No specific time", "Без конкретен час"};
constexpr TextPair before{"Before", "Преди"};
constexpr TextPair selectTime{"Select time (optional)", "Изберете час (незадължително)"};
constexpr TextPair deadline{"Deadline", "Краен срок"};
constexpr TextPair fixedTime{"Fixed time", "Фиксиран час"};
constexpr TextPair timeSlot{"Time slot", "Часови интервал"};
} // namespace addressBookRulesTexts

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString hourMinute(const QTime& time)
{
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

} // namespace

QList<Address> filterAddressesByQuery(const QList<Address>& addresses, const QString& query)
{
    if (query.isEmpty())
        return addresses;
    const QString q = query.toLower();
    QList<Address> out;
    for (const Address& a : addresses) {
        if (a.companyName.toLower().contains(q) || a.address.toLower().contains(q)
            || (a.lastUsedComment && a.lastUsedComment->toLower().contains(q)))
            out.append(a);
    }
    return out;
}

QList<Address> sortAddressesByUsage(QList<Address> addresses)
{
    // Entries equal in both count and name keep their given order, since the sort is stable.
    std::stable_sort(addresses.begin(), addresses.end(), [](const Address& a, const Address& b) {
        if (a.usageCount != b.usageCount)
            return a.usageCount > b.usageCount;
        return QString::compare(a.companyName, b.companyName, Qt::CaseSensitive) < 0;
    });
    return addresses;
}

bool addressHasCoordinates(const Address& address)
{
    return address.lat.has_value() && address.lng.has_value();
}

std::optional<GoogleLatLng> meanAddressPosition(const QList<Address>& mapped)
{
    if (mapped.isEmpty())
        return std::nullopt;
    double lat = 0;
    double lng = 0;
    for (const Address& address : mapped) {
        // An entry without coordinates would count as 0 and pull the mean away: latitudes 42, 44
        // and a missing one give about 28.7 instead of 43.
        lat += address.lat.value_or(0);
        lng += address.lng.value_or(0);
    }
    GoogleLatLng mean;
    mean.lat = lat / double(mapped.size());
    mean.lng = lng / double(mapped.size());
    return mean;
}

std::optional<QTime> parseHourMinute(const std::optional<QString>& text)
{
    // A missing text becomes an empty one, which splits into a single part and is turned down
    // below. "08:30:00" splits into three, of which the first two give 08:30.
    const QStringList parts = text.value_or(QString()).trimmed().split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].trimmed().toInt(&hourOk);
    const int minute = parts[1].trimmed().toInt(&minuteOk);
    // The range is tested here because QTime(25, 0) would be an invalid time rather than none.
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QString formatPreferredLoadingTime(const QString& stored)
{
    // "8:5" is shown as "08:05", while "noon" comes back unchanged.
    const std::optional<QTime> time = parseHourMinute(stored);
    return time ? hourMinute(*time) : stored;
}

QString preferredLoadingTimeLabel(const Address& address, Language language)
{
    const QString kind = address.preferredLoadingTimeType.value_or(QString());
    // This kind is tested before the time, so a time still stored beside it is not shown.
    if (kind == u"none")
        return addressBookRulesTexts::noSpecificTime.pick(language);
    if (!address.preferredLoadingTime)
        return commonTexts::notSet.pick(language);
    const QString time = formatPreferredLoadingTime(*address.preferredLoadingTime);
    if (kind == u"deadline")
        return addressBookRulesTexts::before.pick(language) + u' ' + time;
    // A slot without an end falls through to the start time alone, as does a fixed or unknown
    // kind.
    if (kind == u"slot" && address.preferredLoadingSlotEndTime)
        return time + QStringLiteral(" - ") + formatPreferredLoadingTime(*address.preferredLoadingSlotEndTime);
    return time;
}

bool showsPreferredTimeChip(const Address& address)
{
    // A missing kind compares unequal to "none", so an entry with neither time nor kind shows no
    // chip.
    return address.preferredLoadingTime || address.preferredLoadingTimeType == QStringLiteral("none");
}

std::optional<QString> formatTimeForStorage(const std::optional<QTime>& time)
{
    if (!time)
        return std::nullopt;
    // 08:05 is stored as "08:05:00"; parseHourMinute ignores the last part when reading it back.
    return hourMinute(*time) + QStringLiteral(":00");
}

QString usageCountText(qint64 count, Language language)
{
    // Each unit carries its own leading space; a count of 0 takes the plural, "0 times".
    const TextPair unit = count == 1 ? TextPair{" time", " път"} : TextPair{" times", " пъти"};
    return QString::number(count) + unit.pick(language);
}

QString formatLoadingTimeLabel(std::optional<ActivityTimeType> type, std::optional<QTime> time,
                               std::optional<QTime> slotEnd, Language language)
{
    if (!type)
        return addressBookRulesTexts::selectTime.pick(language);
    switch (*type) {
    case ActivityTimeType::none:
        return addressBookRulesTexts::noSpecificTime.pick(language);
    case ActivityTimeType::deadline:
        return time ? addressBookRulesTexts::before.pick(language) + u' ' + hourMinute(*time) : addressBookRulesTexts::deadline.pick(language);
    case ActivityTimeType::fixed:
        return time ? hourMinute(*time) : addressBookRulesTexts::fixedTime.pick(language);
    case ActivityTimeType::slot:
        // A range needs both ends; with only one chosen the label stays at the name of the kind.
        return time && slotEnd ? hourMinute(*time) + QStringLiteral(" - ") + hourMinute(*slotEnd)
                               : addressBookRulesTexts::timeSlot.pick(language);
    }
    return {};
}

std::optional<ActivityTimeType> storedActivityTimeType(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    // Names are compared through storedValue, so their spelling is kept in one place. A kind added
    // to the enum must be added to this list too, or it reads back as fixed.
    for (ActivityTimeType t : {ActivityTimeType::fixed, ActivityTimeType::slot, ActivityTimeType::none,
                               ActivityTimeType::deadline}) {
        if (storedValue(t) == *stored)
            return t;
    }
    return ActivityTimeType::fixed;
}

QString normalizeAddressKey(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,.;:\\-\u2013\u2014/\\\\]+"));
    // "ul. Vitosha 1" becomes "ulvitosha1". A text made only of separators gives an empty key,
    // which findDuplicateAddress treats as no address.
    return text.trimmed().toLower().remove(separators);
}

std::optional<Address> findDuplicateAddress(const QString& address, const QList<Address>& saved,
                                            const QString& companyName, const std::optional<QString>& editedId,
                                            const std::optional<QString>& placeId)
{
    const QString addressKey = normalizeAddressKey(address);
    const QString companyKey = normalizeAddressKey(companyName);
    const QString placeKey = placeId.value_or(QString()).trimmed();
    if (addressKey.isEmpty() && placeKey.isEmpty())
        return std::nullopt;
    for (const Address& entry : saved) {
        if (editedId && entry.id == *editedId)
            continue;
        // An equal place id is enough, whatever the company. Without the empty test, two entries
        // lacking an id would match.
        if (!placeKey.isEmpty() && entry.placeId.value_or(QString()).trimmed() == placeKey)
            return entry;
        // With no company given the address key alone decides; otherwise both keys must agree, so
        // two firms at one address are kept apart.
        if (!addressKey.isEmpty() && normalizeAddressKey(entry.address) == addressKey
            && (companyKey.isEmpty() || normalizeAddressKey(entry.companyName) == companyKey))
            return entry;
    }
    return std::nullopt;
}

} // namespace quorvane
