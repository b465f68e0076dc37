/*
 * Keeps the account's geofence list current and turns a dispatcher's circle draft into a geofence
 * that can be stored. Changes run through GeofenceListNotifier: it awaits the repository's write,
 * then raises a revision number that the list provider watches, and awaits the new read. The draft
 * functions are plain and hold no state: circleDraftProblem checks a draft,
 * geofenceFromCircleDraft builds the record, and mapGeofencesWithDraft shows the draft among
 * stored geofences. The narrow workspace's draft is held in a provider of the account's container,
 * with MobileGeofenceDraftStore as a thin front to it.
 */
#include "gps/geofences/GeofenceWorkspace.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/fleet/FleetRows.h"
#include "gps/geofences/GeofenceRepository.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The number itself means nothing; only its change matters, as it makes geofenceListProvider read
// again.
const Provider<qint64> geofenceListRevisionProvider{"geofenceListRevision", ProviderScope::account, [](Ref&) { return qint64(0); }};

// Falls back from the update time to the creation time, then to 0, which puts a geofence without
// either behind those changed after 1970 when the last changed come first.
std::int64_t changedMicros(const Geofence& geofence)
{
    if (geofence.updatedAt)
        return geofence.updatedAt->toUtc().microsSinceEpoch();
    if (geofence.createdAt)
        return geofence.createdAt->toUtc().microsSinceEpoch();
    return 0;
}

} // namespace

const Provider<GeofenceRepository> geofenceRepositoryProvider{"geofenceRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<GeofenceRepository>(ref.watch(backendClientProvider)); }};

const FutureProvider<QList<Geofence>> geofenceListProvider{"geofenceList", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<Geofence>> {
        // The value is not used: watching it is what ties this list to
        // GeofenceListNotifier::refresh.
        ref.watch(geofenceListRevisionProvider);
        GeofenceRepository& repository = ref.watch(geofenceRepositoryProvider);
        auto fetching = repository.fetchGeofences();
        co_return co_await std::move(fetching);
    }};

const FutureProvider<QList<Geofence>> activeGeofencesProvider{"activeGeofences", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<Geofence>> {
        // The revision is not watched here, so a refresh of the full list does not by itself read
        // the active geofences again.
        GeofenceRepository& repository = ref.watch(geofenceRepositoryProvider);
        auto fetching = repository.fetchActiveGeofences();
        co_return co_await std::move(fetching);
    }};

const Provider<GeofenceListNotifier> geofenceListNotifierProvider{"geofenceListNotifier", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<GeofenceListNotifier>(ref.container()); }};

QCoro::Task<void> GeofenceListNotifier::refresh()
{
    // Must come before the read below, which would otherwise be given the list from before the
    // change.
    m_account.set(geofenceListRevisionProvider, m_account.read(geofenceListRevisionProvider) + 1);
    try {
        auto reading = readFuture(m_account, geofenceListProvider);
        co_await std::move(reading);
    } catch (...) {
        // The failure is the list's state.
    }
}

QCoro::Task<Geofence> GeofenceListNotifier::createGeofence(Geofence geofence)
{
    auto creating = m_account.read(geofenceRepositoryProvider).createGeofence(std::move(geofence));
    // A failed write throws here, before refresh, so the list is left as it was.
    Geofence stored = co_await std::move(creating);
    co_await refresh();
    co_return stored;
}

QCoro::Task<Geofence> GeofenceListNotifier::updateGeofence(Geofence geofence)
{
    auto updating = m_account.read(geofenceRepositoryProvider).updateGeofence(std::move(geofence));
    Geofence stored = co_await std::move(updating);
    co_await refresh();
    co_return stored;
}

QCoro::Task<void> GeofenceListNotifier::deleteGeofence(QString id)
{
    auto deleting = m_account.read(geofenceRepositoryProvider).deleteGeofence(std::move(id));
    co_await std::move(deleting);
    co_await refresh();
}

QCoro::Task<void> GeofenceListNotifier::deleteGeofences(QList<QString> ids)
{
    auto deleting = m_account.read(geofenceRepositoryProvider).deleteGeofences(std::move(ids));
    co_await std::move(deleting);
    co_await refresh();
}

QCoro::Task<void> GeofenceListNotifier::setGeofenceActive(QString id, bool active)
{
    auto switching = m_account.read(geofenceRepositoryProvider).setGeofenceActive(std::move(id), active);
    // The row given back is not needed, since the refresh brings the new state into the list.
    co_await std::move(switching);
    co_await refresh();
}

const Provider<MobileGeofenceDraft> mobileGeofenceDraftProvider{"mobileGeofenceDraft", ProviderScope::account,
    [](Ref&) { return MobileGeofenceDraft{}; }};

const MobileGeofenceDraft& MobileGeofenceDraftStore::draft() const
{
    return m_account.read(mobileGeofenceDraftProvider);
}

void MobileGeofenceDraftStore::update(QString name, GeofenceCircleDraft circle)
{
    // The flag is set whatever the values are, so even an empty name with a default circle counts
    // as a kept draft until reset.
    m_account.set(mobileGeofenceDraftProvider, MobileGeofenceDraft{std::move(name), std::move(circle), true});
}

void MobileGeofenceDraftStore::reset()
{
    m_account.set(mobileGeofenceDraftProvider, MobileGeofenceDraft{});
}

// The unit is chosen on the unrounded value: 1500 gives "1.5 km", 499.6 gives "500 m" and no
// radius gives "0 m".
QString formatGeofenceRadius(std::optional<double> meters)
{
    const double value = meters.value_or(0);
    if (value >= 1000)
        return QString::number(value / 1000, 'f', 1) + u" km"_s;
    return QString::number(std::llround(value)) + u" m"_s;
}

QList<Geofence> filterAndSortGeofences(const QList<Geofence>& geofences, const QString& search, GeofenceStatusFilter status)
{
    const QString needle = search.trimmed().toLower();
    // Each entry pairs the change time, worked out once, with a pointer into the caller's list, so
    // records are copied only after filtering and sorting. The pointers hold because that list is
    // not changed meanwhile.
    QList<std::pair<std::int64_t, const Geofence*>> kept;
    kept.reserve(geofences.size());
    for (const Geofence& geofence : geofences) {
        if (status == GeofenceStatusFilter::active && !geofence.isActive)
            continue;
        if (status == GeofenceStatusFilter::inactive && geofence.isActive)
            continue;
        // A blank search is empty after trimming and keeps every name; " Depot " finds "North
        // DEPOT".
        if (!needle.isEmpty() && !geofence.name.contains(needle, Qt::CaseInsensitive))
            continue;
        kept.append({changedMicros(geofence), &geofence});
    }
    // Geofences changed at the same instant keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Geofence> visible;
    visible.reserve(kept.size());
    for (const auto& [changed, geofence] : kept)
        visible.append(*geofence);
    return visible;
}

QString geofenceShapeSummary(const Geofence& geofence, Language language)
{
    // Only a polygon counts its points; a circle shows its radius, and one stored without a radius
    // shows "0 m".
    const QString shape = geofence.type == GeofenceType::polygon
        ? TextPair{"Polygon · ", "Полигон · "}.pick(language) + QString::number(geofence.coordinates.size())
            + TextPair{" points", " точки"}.pick(language)
        : formatGeofenceRadius(geofence.radius);
    return shape + u" • "_s + QString::number(geofence.assignedTruckIds.size()) + TextPair{" trucks", " камиона"}.pick(language);
}

bool hasUnsavedDraft(const GeofenceCircleDraft& draft)
{
    // Compares by value, so choosing a truck and then removing it leaves nothing unsaved, while
    // merely switching push off does count.
    return !(draft == GeofenceCircleDraft{});
}

void setDraftEmail(GeofenceCircleDraft& draft, bool on)
{
    draft.email = on;
    // Switching e-mail on again therefore starts with no recipients, and circleDraftProblem asks
    // for one before a save.
    if (!on)
        draft.recipients.clear();
}

QList<Truck> selectableGeofenceTrucks(const QList<Truck>& vehicles)
{
    QList<Truck> trucks;
    for (const Truck& vehicle : vehicles)
        if (isTruck(vehicle))
            trucks.append(vehicle);
    // Plates compare character by character, not by number or language, so "A10" comes before
    // "A9".
    std::stable_sort(trucks.begin(), trucks.end(), [](const Truck& a, const Truck& b) { return a.plateNumber < b.plateNumber; });
    return trucks;
}

// Reports one problem at a time, so a draft lacking both trucks and a centre names the trucks
// first. Recipients matter only while e-mail is on.
std::optional<TextPair> circleDraftProblem(const GeofenceCircleDraft& draft)
{
    if (draft.truckIds.isEmpty())
        return kGeofenceTruckRequired;
    if (!draft.center)
        return kGeofenceCenterRequired;
    if (draft.email && draft.recipients.isEmpty())
        return TextPair{"Add at least one recipient email", "Добавете поне един имейл получател"};
    return std::nullopt;
}

QString geofenceNameTimestamp(const QDateTime& local)
{
    return local.toString(u"dd.MM.yyyy HH:mm"_s);
}

Geofence geofenceFromCircleDraft(const GeofenceCircleDraft& draft, const QList<Truck>& selectable, const QDateTime& local,
    const std::optional<QString>& senderUserId)
{
    // Only trucks still in selectable count towards the label. With two chosen ids of which one is
    // no longer there, the name carries the plate of the other.
    QList<const Truck*> chosen;
    for (const Truck& truck : selectable)
        if (draft.truckIds.contains(truck.id))
            chosen.append(&truck);
    const QString label = chosen.size() >= 2 ? u"multi"_s : chosen.size() == 1 ? chosen[0]->plateNumber : u"truck"_s;
    Geofence geofence;
    // This id serves only until the save: geofenceToRowJson leaves it out, and the stored geofence
    // comes back with the backend's.
    geofence.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    geofence.name = u"GF "_s + label + u' ' + geofenceNameTimestamp(local);
    geofence.type = GeofenceType::circle;
    // A circle is stored as a single point, latitude first in the pair. Without a centre the
    // coordinates stay empty, so circleDraftProblem has to pass before a save.
    if (draft.center)
        geofence.coordinates = {{{u"lat"_s, draft.center->first}, {u"lng"_s, draft.center->second}}};
    geofence.radius = draft.radius;
    geofence.isActive = true;
    // All chosen ids are stored, including those that selectable no longer holds and the label
    // ignored.
    geofence.assignedTruckIds = draft.truckIds;
    // Sender and recipients depend on the e-mail switch itself, so recipients still present in a
    // draft with e-mail off are not stored.
    geofence.alertSettings = GeofenceAlertSettings{.alertOnEnter = true,
        .alertOnExit = true,
        .pushNotification = draft.push,
        .emailNotification = draft.email,
        .emailSenderUserId = draft.email ? senderUserId : std::nullopt,
        .webhookUrl = std::nullopt,
        .notifyEmails = draft.email ? draft.recipients : QList<QString>{}};
    return geofence;
}

QList<Geofence> mapGeofencesWithDraft(const QList<Geofence>& geofences, const GeofenceCircleDraft& draft, Language language)
{
    if (!draft.center)
        return geofences;
    // Works on a copy, so the caller's list never gains the draft.
    QList<Geofence> shown = geofences;
    Geofence drafted;
    // The id is fixed, so the draft can be told from stored geofences and stays the same entry
    // while its circle is moved or resized.
    drafted.id = u"draft-geofence"_s;
    drafted.name = TextPair{"Draft geofence", "Чернова геозона"}.pick(language);
    drafted.type = GeofenceType::circle;
    drafted.coordinates = {{{u"lat"_s, draft.center->first}, {u"lng"_s, draft.center->second}}};
    drafted.radius = draft.radius;
    drafted.isActive = true;
    drafted.assignedTruckIds = draft.truckIds;
    shown.append(drafted);
    return shown;
}

} // namespace quorvane
