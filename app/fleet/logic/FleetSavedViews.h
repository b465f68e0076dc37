#pragma once

#include "core/runtime/PreferenceStore.h"
#include "fleet/logic/FleetFilters.h"

#include <QList>
#include <QString>

#include <array>

#include <qcoro/qcorotask.h>

namespace quorvane {

// A named snapshot of the fleet list's filters and search text (records::fromJson and toJson):
// `id` and `name` must be texts and `filters` an object (std::invalid_argument otherwise); a
// `search` missing, null or of another kind is empty.
struct FleetSavedView {
    QUORVANE_RECORD(FleetSavedView,
        (QString) id,
        (QString) name,
        (QString) search,
        (FleetFilters) filters)

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    struct FiltersForm;
    template <typename Self = FleetSavedView>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(search), QUORVANE_JSON_FORM(filters, FiltersForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& json);
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
};

// The view's name is `name` without regard to letter case: saving under it replaces the view.
bool fleetViewNameMatches(const FleetSavedView& view, const QString& name);
bool fleetViewHasId(const FleetSavedView& view, const QString& id);

// The built-in views of the menu: all, unavailable, maintenance, gps, unassigned (any other value
// reads as all).
FleetFilters builtInFleetViewFilters(const QString& value);

// The saved views of one account and company, under "fleet_saved_views_v1_<user>_<company>".
class FleetSavedViewsStore {
public:
    static constexpr int maxViews = 20;

    FleetSavedViewsStore(PreferenceStoreFactory preferences, QString accountKey)
        : m_preferences(std::move(preferences)), m_accountKey(std::move(accountKey))
    {
    }
    QString storageKey() const { return QStringLiteral("fleet_saved_views_v1_") + m_accountKey; }

    QCoro::Task<QList<FleetSavedView>> load();
    // ArgumentError "View name must be 1–80 characters"; StateError "Maximum 20 saved views". A
    // view of the same name (any letter case) is replaced and keeps its id.
    QCoro::Task<FleetSavedView> save(QString name, FleetFilters filters, QString search);
    QCoro::Task<void> remove(QString id);

private:
    QCoro::Task<void> write(QList<FleetSavedView> views);

    PreferenceStoreFactory m_preferences;
    QString m_accountKey;
};

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::FleetSavedView)
