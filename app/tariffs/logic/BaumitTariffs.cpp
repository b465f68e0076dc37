/*
 * Reads the tariff document from JSON into checked structs and answers price questions from them.
 * The catalogue parser hands each destination down to the destination parser, which hands each
 * version down in turn, and a wrong shape at any level throws, so a caller gets a complete
 * catalogue or none. Parsing leaves the versions newest first, and the price lookup depends on
 * that order. The search takes over a catalogue, prepares its keys and name order once, and asks
 * the same price lookup which destinations are incomplete.
 */
#include "tariffs/logic/BaumitTariffs.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"
#include "tariffs/logic/PlaceNames.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace quorvane {

namespace {

[[noreturn]] void fail(const char* what)
{
    throw FormatError(QString::fromLatin1(what));
}

// The result refers into `object` and lives no longer than that JSON does. A key that is present
// but null passes here; the caller decides whether null is allowed.
const Json& member(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        fail("invalid-baumit-tariff-catalogue");
    return object.at(key);
}

QString text(const Json& object, const char* key)
{
    return QString::fromStdString(detail::jsonText(member(object, key)));
}

qint64 integer(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    if (!value.is_number_integer())
        fail("invalid-baumit-tariff-catalogue");
    return value.get<qint64>();
}

// Null means an unknown amount, but the key itself must be there: leaving it out fails in
// member().
std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number_integer())
        fail("invalid-baumit-tariff-catalogue");
    return value.get<qint64>();
}

QDateTime instant(const QString& value)
{
    // QDate also accepts a longer ISO text by reading its leading date, so without the length
    // check "2024-05-01T10:30:00Z" would lose its time.
    const QDate day = QDate::fromString(value, Qt::ISODate);
    if (day.isValid() && value.size() == 10)
        return day.startOfDay();
    const QDateTime moment = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!moment.isValid())
        fail("invalid-baumit-tariff-catalogue");
    return moment;
}

} // namespace

// Both ends count: 0 passes, and so does 2147483647 cents, which is 21474836.47.
bool isValidTariffCents(qint64 cents)
{
    return cents >= 0 && cents <= std::numeric_limits<qint32>::max();
}

// The test is on the optional, not on the amount, so a known 0 goes out as 0 and not as null.
Json centsToJson(const std::optional<qint64>& cents)
{
    return cents ? Json(*cents) : Json(nullptr);
}

BaumitTariffVersion parseBaumitTariffVersion(const Json& object)
{
    BaumitTariffVersion version;
    version.baseCents = optionalInteger(object, "base_cents");
    version.tollCents = optionalInteger(object, "toll_cents");
    if ((version.baseCents && *version.baseCents < 0) || (version.tollCents && *version.tollCents < 0))
        fail("invalid-baumit-tariff");
    // Read for its check alone: a version without an id is refused, and the value is not kept.
    text(object, "id");
    // The field may hold a bare day or a full timestamp; a calendar day is kept either way,
    // because versionOn compares days.
    version.validFrom = sofiaCalendarDay(Instant::fromDateTime(instant(text(object, "valid_from"))));
    version.updatedAt = instant(text(object, "updated_at"));
    version.revision = integer(object, "revision");
    const Json& modifiedBy = member(object, "modified_by");
    if (!modifiedBy.is_null() && !modifiedBy.is_string())
        fail("invalid-baumit-tariff-catalogue");
    return version;
}

BaumitDestination parseBaumitDestination(const Json& object)
{
    BaumitDestination destination;
    destination.id = text(object, "id");
    const std::optional<BaumitPlant> plant = enumFromName<BaumitPlant>(text(object, "plant"));
    if (!plant)
        fail("invalid-baumit-tariff-catalogue");
    destination.plant = *plant;
    destination.name = text(object, "name");
    destination.revision = integer(object, "revision");
    const Json& versions = member(object, "versions");
    if (!versions.is_array())
        fail("invalid-baumit-tariff-catalogue");
    for (const Json& version : versions) {
        if (!version.is_object())
            fail("invalid-baumit-tariff-catalogue");
        destination.versions.append(parseBaumitTariffVersion(version));
    }
    // versionOn takes the first version that has begun, so any other order would give outdated
    // prices. Two versions of one day are not refused here but in parseBaumitTariffCatalogue; a
    // direct caller may get both, in document order.
    std::stable_sort(destination.versions.begin(), destination.versions.end(),
        [](const BaumitTariffVersion& a, const BaumitTariffVersion& b) { return a.validFrom > b.validFrom; });
    return destination;
}

BaumitTariffCatalogue parseBaumitTariffCatalogue(const Json& document, const QString& tariffCompanyId)
{
    // A document that is no object gives the company error as well, since the short circuit stops
    // before text() could raise the catalogue one.
    if (!document.is_object() || text(document, "company_id") != tariffCompanyId)
        fail("invalid-baumit-tariff-company");
    const Json& destinations = member(document, "destinations");
    if (!destinations.is_array())
        fail("invalid-baumit-tariff-catalogue");
    QSet<QString> ids;
    QSet<QString> keys;
    BaumitTariffCatalogue catalogue;
    for (const Json& element : destinations) {
        if (!element.is_object())
            fail("invalid-baumit-tariff-catalogue");
        BaumitDestination destination = parseBaumitDestination(element);
        // With the plant in the key, one place may be listed under both plants, but not twice
        // under the same one.
        const QString key = enumName(destination.plant) + QLatin1Char('|') + baumitDestinationKey(destination.name);
        QSet<QDate> days;
        bool versionsValid = true;
        for (const BaumitTariffVersion& version : destination.versions) {
            // The day is looked up before it is inserted, or each version would clash with itself.
            // A destination without versions stays valid.
            versionsValid = versionsValid && version.revision > 0 && !days.contains(version.validFrom);
            days.insert(version.validFrom);
        }
        // The company is read from the JSON again because BaumitDestination does not keep it.
        const bool accepted = text(element, "company_id") == tariffCompanyId && destination.revision > 0
                              && !destination.name.trimmed().isEmpty() && !ids.contains(destination.id)
                              && !keys.contains(key) && versionsValid;
        if (!accepted)
            fail("invalid-baumit-tariff-catalogue");
        // Both inserts come before the move below, which may leave the id empty.
        ids.insert(destination.id);
        keys.insert(key);
        catalogue.destinations.append(std::move(destination));
    }
    return catalogue;
}

// With versions from 1 March and 1 January, 10 February skips the first and gives January's, 1
// March gives March's, and 31 December before them gives none.
std::optional<BaumitTariffVersion> BaumitDestination::versionOn(const QDate& day) const
{
    for (const BaumitTariffVersion& version : versions) {
        if (version.validFrom <= day)
            return version;
    }
    return std::nullopt;
}

BaumitDestinationPrice BaumitDestination::priceOn(const std::optional<QDate>& day) const
{
    BaumitDestinationPrice price;
    price.name = name;
    if (!day)
        return price;
    const std::optional<BaumitTariffVersion> version = versionOn(*day);
    if (!version)
        return price;
    price.baseCents = version->baseCents;
    price.tollCents = version->tollCents;
    // A missing total is what marks a price as incomplete. Base 15050 and toll 1790 give 16840; a
    // known toll of 0 still gives a total, an unknown one does not.
    if (price.baseCents && price.tollCents)
        price.totalCents = *price.baseCents + *price.tollCents;
    return price;
}

QString formatCentsForEdit(std::optional<qint64> cents)
{
    if (!cents)
        return {};
    // The remainder is padded to two digits: 1705 splits into 17 and 5 and gives "17.05", not
    // "17.5".
    return QString::number(*cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(*cents % 100, 2, 10, QLatin1Char('0'));
}

BaumitDestinationSearch::BaumitDestinationSearch(BaumitTariffCatalogue catalogue)
    : m_catalogue(std::move(catalogue))
{
    // Taken from the member, because the parameter has already been moved from.
    const QList<BaumitDestination>& destinations = m_catalogue.destinations;
    m_keys.reserve(destinations.size());
    m_byName.reserve(destinations.size());
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        m_keys.append(baumitDestinationKey(destinations[i].name));
        m_byName.append(i);
    }
    // Only the indexes are sorted. m_keys stays in catalogue order, so one index finds both a
    // destination and its key. Equal names keep their document order.
    std::stable_sort(m_byName.begin(), m_byName.end(),
        [&destinations](qsizetype a, qsizetype b) { return destinations[a].name < destinations[b].name; });
}

QList<BaumitDestination> BaumitDestinationSearch::filter(BaumitPlant plant, const QString& query, const QDate& day,
    bool incompleteOnly) const
{
    // Normalised once before the loop, then matched anywhere in the key, not just at its start.
    const QString wanted = canonicalPlaceName(query);
    QList<BaumitDestination> listed;
    for (const qsizetype i : m_byName) {
        const BaumitDestination& destination = m_catalogue.destinations[i];
        if (destination.plant != plant || !m_keys[i].contains(wanted))
            continue;
        // A destination with no version in force on `day` has no total either, so it is listed as
        // incomplete too.
        if (incompleteOnly && destination.priceOn(day).totalCents)
            continue;
        listed.append(destination);
    }
    return listed;
}

} // namespace quorvane
