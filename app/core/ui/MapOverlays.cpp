/*
 * Holds the app-wide switch state of the map layers, turns it into JSON and back, and keeps it in
 * the preference store. The provider creates the notifier and starts load(), while update()
 * changes the state, tells listeners and then starts a write. Both meet in m_state and m_updates,
 * the counter by which load() notices that a switch moved during its read.
 */
#include "core/ui/MapOverlays.h"

#include "core/runtime/LocalPreferences.h"
#include "core/runtime/BackgroundTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace quorvane {

namespace {
Q_LOGGING_CATEGORY(lcMapOverlays, "quorvane.routing.overlays")

const char* const kKeys[] = {"truckRestrictions", "lowEmissionZones", "toll", "trafficPatterns", "satelliteView"};

// Ties a position in kKeys to its field, so both arrays must keep the same order. `index` is not
// checked and must be 0 to 4; satelliteView stays last because activeLayers() stops before it.
bool* flagOf(MapOverlayState& state, int index)
{
    bool* flags[] = {&state.truckRestrictions, &state.lowEmissionZones, &state.toll, &state.trafficPatterns, &state.satelliteView};
    return flags[index];
}
} // namespace

// Writes every flag, also those that are off; with only toll on, the text has "toll":true and four
// false values.
QString MapOverlayState::toJson() const
{
    QJsonObject object;
    MapOverlayState copy = *this;
    for (int i = 0; i < 5; ++i)
        object.insert(QLatin1String(kKeys[i]), *flagOf(copy, i));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<MapOverlayState> MapOverlayState::fromJson(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    MapOverlayState state;
    for (int i = 0; i < 5; ++i) {
        // An absent key reads as undefined and so as off, and unknown keys are ignored:
        // {"toll":true,"satelliteView":1} turns on toll alone.
        const QJsonValue value = object.value(QLatin1String(kKeys[i]));
        *flagOf(state, i) = value.isBool() && value.toBool();
    }
    return state;
}

QStringList MapOverlayState::activeLayers() const
{
    QStringList layers;
    MapOverlayState copy = *this;
    for (int i = 0; i < 4; ++i) {
        if (*flagOf(copy, i))
            layers.append(QLatin1String(kKeys[i]));
    }
    return layers;
}

MapOverlayNotifier::MapOverlayNotifier(PreferenceStoreFactory store, QObject* parent)
    : QObject(parent), m_store(std::move(store))
{
}

QCoro::Task<void> MapOverlayNotifier::load()
{
    // Taken before the first co_await. A count also catches a switch flipped on and off again,
    // which comparing states would miss.
    const quint64 updatesBefore = m_updates;
    std::optional<QString> stored;
    try {
        std::shared_ptr<PreferenceStore> store = co_await m_store();
        stored = store->readString(QLatin1String(kMapOverlayStateKey));
    } catch (const std::exception& error) {
        qCWarning(lcMapOverlays) << "Map overlay state could not be read:" << error.what();
        co_return;
    }
    // A switch flipped while the store was opening is newer than anything stored.
    if (m_updates != updatesBefore || !stored || stored->isEmpty())
        co_return;
    const std::optional<MapOverlayState> state = MapOverlayState::fromJson(*stored);
    if (!state || *state == m_state)
        co_return;
    m_state = *state;
    emit changed();
}

void MapOverlayNotifier::update(const MapOverlayState& state)
{
    // Raised before anything else, so a load() still waiting for the store drops its value when it
    // resumes.
    ++m_updates;
    m_state = state;
    emit changed();
    startOwnedTask(this, QStringLiteral("mapOverlayStore"), [this] { return store(); });
}

QCoro::Task<void> MapOverlayNotifier::store()
{
    try {
        std::shared_ptr<PreferenceStore> store = co_await m_store();
        // The newest state is written, so writes that finish out of order still leave it stored.
        if (!store->writeString(QLatin1String(kMapOverlayStateKey), m_state.toJson()))
            qCWarning(lcMapOverlays) << "Map overlay state was not stored";
    } catch (const std::exception& error) {
        qCWarning(lcMapOverlays) << "Map overlay state could not be stored:" << error.what();
    }
}

const Provider<MapOverlayNotifier> mapOverlayProvider{"mapOverlay", [](Ref& ref) {
    auto notifier = std::make_unique<MapOverlayNotifier>(ref.watch(localPreferenceStoreProvider));
    // The raw pointer stays valid after the return, since only ownership moves, not the object.
    // Until the load finishes, readers see all layers off; changed() announces a stored state that
    // differs.
    MapOverlayNotifier* loading = notifier.get();
    startOwnedTask(loading, QStringLiteral("mapOverlayLoad"), [loading] { return loading->load(); });
    return notifier;
}};

} // namespace quorvane
