#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/PreferenceStore.h"
#include "domain/catalogue/FleetEnums.h"
#endif

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// What the stored fleet section and vehicle layout read as: the value under the plain key, else
// the older integer "fleet_view_mode" once (for the layout 0 is grid and 1 table; for the section
// 2 is topology and any other number vehicles), else nothing. `writeBack` asks for the value found
// under the older key to be stored under the new one.
struct FleetStoredChoice {
    std::optional<QString> value;
    bool writeBack = false;
};
FleetStoredChoice fleetStoredLayout(const std::optional<QString>& stored, const std::optional<QString>& legacyViewMode);
FleetStoredChoice fleetStoredSection(const std::optional<QString>& stored, const std::optional<QString>& legacyViewMode);

// Keeps the fleet screens' section and vehicle layout (both shared through their providers) in
// the device's preferences under "fleet_selected_section" and "fleet_vehicle_layout": the stored
// values are taken once they are read, unless the user chose another meanwhile, and every later
// change is stored. Failures only reach the debug log.
class FleetViewPreferences : public QObject {
    Q_OBJECT
public:
    FleetViewPreferences(ProviderContainer& account, PreferenceStoreFactory preferences, QObject* parent = nullptr);
    ~FleetViewPreferences() override;

    QCoro::Task<void> load();
    bool isLoaded() const { return m_loaded; }

signals:
    void loaded();

private:
    QCoro::Task<void> store(QString key, QString value);

    ProviderContainer& m_account;
    PreferenceStoreFactory m_preferences;
    std::unique_ptr<ProviderSubscription> m_section;
    std::unique_ptr<ProviderSubscription> m_layout;
    bool m_sectionChosen = false;
    bool m_layoutChosen = false;
    bool m_applying = false;
    bool m_loaded = false;
};

// Plain keys of the device, not of an account.
inline QString fleetSectionPreferenceKey() { return QStringLiteral("fleet_selected_section"); }
inline QString fleetLayoutPreferenceKey() { return QStringLiteral("fleet_vehicle_layout"); }
inline QString fleetLegacyViewModeKey() { return QStringLiteral("fleet_view_mode"); }

} // namespace quorvane
