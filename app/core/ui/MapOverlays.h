#pragma once

// The thematic layers every map of the application shows, one app-wide choice kept on the device.

#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProviderContainer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct MapOverlayState {
    bool truckRestrictions = false;
    bool lowEmissionZones = false;
    bool toll = false;
    bool trafficPatterns = false;
    bool satelliteView = false;
    friend bool operator==(const MapOverlayState&, const MapOverlayState&) = default;

    QString toJson() const;
    // A key counts as on only when it holds the JSON value true; none for a text that is not a
    // JSON object.
    static std::optional<MapOverlayState> fromJson(const QString& text);
    // The names of the thematic layers that are on, in their fixed order (satellite is not one).
    QStringList activeLayers() const;
};

inline constexpr const char* kMapOverlayStateKey = "gps_map_overlay_state_v1";

class MapOverlayNotifier : public QObject {
    Q_OBJECT
public:
    explicit MapOverlayNotifier(PreferenceStoreFactory store, QObject* parent = nullptr);

    const MapOverlayState& state() const { return m_state; }
    // Reads the stored state once. A change made while the read runs wins over the stored value.
    QCoro::Task<void> load();
    // Publishes the new state at once and stores it; a refused write keeps the new state shown
    // for this run (logged).
    void update(const MapOverlayState& state);

signals:
    void changed();

private:
    QCoro::Task<void> store();

    PreferenceStoreFactory m_store;
    MapOverlayState m_state;
    quint64 m_updates = 0;
};

extern const Provider<MapOverlayNotifier> mapOverlayProvider;

} // namespace quorvane
