#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/PreferenceStore.h"
#include "fleet/logic/FleetFilters.h"
#endif

#include <QObject>

#include <optional>

namespace quorvane {

// The fleet filters of one account and company, kept in local preferences under
// "fleet_filters_v2_<user>_<company>" (nothing is stored without a company). A save made while the
// first load still runs wins over what that load reads. Failures only reach the debug log.
class FleetFiltersController : public QObject {
    Q_OBJECT
public:
    FleetFiltersController(PreferenceStoreFactory preferences, std::optional<QString> accountKey,
        QObject* parent = nullptr);

    const FleetFilters& filters() const { return m_filters; }
    const std::optional<QString>& storageKey() const { return m_storageKey; }

    QCoro::Task<void> load();
    QCoro::Task<void> save(FleetFilters filters);

signals:
    void filtersChanged();

private:
    PreferenceStoreFactory m_preferences;
    std::optional<QString> m_storageKey;
    FleetFilters m_filters;
    quint64 m_loadGeneration = 0;
};

} // namespace quorvane
