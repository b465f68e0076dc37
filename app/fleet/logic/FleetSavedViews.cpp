/*
 * Keeps named fleet filters in the preferences as one JSON list per account key. Saving and
 * removing both load the whole list, change it in memory and write it back whole, so a list that
 * cannot be read stops them before anything is overwritten. The record's JSON hooks turn parsing
 * failures into plain messages, and the form at the end handles the nested filters.
 */
#include "fleet/logic/FleetSavedViews.h"

#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"

#include <QUuid>

#include <stdexcept>

namespace quorvane {

void FleetSavedView::jsonNotAnObject(const Json&)
{
    throw std::invalid_argument("A saved fleet view needs a text id and name");
}

void FleetSavedView::jsonFailure(const records::RecordJsonException& failure)
{
    // Failures at the filters get their own message; the rest are reported as a bad id or name,
    // since a bad search text is tolerated.
    if (failure.path() == "filters")
        throw std::invalid_argument("A saved fleet view needs its filters");
    throw std::invalid_argument("A saved fleet view needs a text id and name");
}

FleetFilters builtInFleetViewFilters(const QString& value)
{
    // Filters left as constructed are the "all" view, which is why an unknown value ends up there.
    FleetFilters filters;
    if (value == u"unavailable")
        filters.availability = FleetAvailabilityFilter::unavailable;
    else if (value == u"maintenance")
        filters.maintenanceOnly = true;
    else if (value == u"gps") {
        // The "gps" view lists the trucks that have no GPS link yet, not those that have one.
        filters.vehicleType = FleetVehicleFilter::trucks;
        filters.gpsLink = FleetGpsLinkFilter::unlinked;
    } else if (value == u"unassigned")
        filters.assignment = FleetAssignmentFilter::unassigned;
    return filters;
}

QCoro::Task<QList<FleetSavedView>> FleetSavedViewsStore::load()
{
    const std::shared_ptr<PreferenceStore> store = co_await m_preferences();
    const std::optional<QString> text = store->readString(storageKey());
    QList<FleetSavedView> views;
    if (!text)
        co_return views;
    // Text that is not JSON makes parse throw. Only a missing entry reads as an empty list.
    const Json array = Json::parse(text->toStdString());
    if (!array.is_array())
        throw std::invalid_argument("Saved fleet views must be a list");
    co_return records::listFromJson<FleetSavedView>(array);
}

bool fleetViewNameMatches(const FleetSavedView& view, const QString& name)
{
    return view.name.compare(name, Qt::CaseInsensitive) == 0;
}

bool fleetViewHasId(const FleetSavedView& view, const QString& id)
{
    return view.id == id;
}

QCoro::Task<FleetSavedView> FleetSavedViewsStore::save(QString name, FleetFilters filters, QString search)
{
    const QString trimmed = name.trimmed();
    // Checked after trimming, so a name of blanks is refused. The size counts UTF-16 units, so a
    // character outside the basic plane takes two of the 80.
    if (trimmed.isEmpty() || trimmed.size() > 80)
        throw ArgumentError(QStringLiteral("View name must be 1–80 characters"));
    QList<FleetSavedView> views = co_await load();
    std::optional<QString> replacedId;
    for (const FleetSavedView& stored : views) {
        // The first match gives the id to keep: saving " gps " over a stored "GPS" keeps that id
        // and stores the name as "gps".
        if (fleetViewNameMatches(stored, trimmed)) {
            replacedId = stored.id;
            break;
        }
    }
    // Removes every view of that name and whatever else carries the kept id, so the id is unique
    // once the new view is added.
    if (replacedId)
        views.removeIf([&](const FleetSavedView& stored) {
            return fleetViewNameMatches(stored, trimmed) || fleetViewHasId(stored, *replacedId);
        });
    // Counted after the removal: with 20 views stored, saving under an existing name leaves 19 and
    // passes, while a new name is refused.
    if (views.size() >= maxViews)
        throw StateError(QStringLiteral("Maximum 20 saved views"));
    FleetSavedView view{replacedId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)), trimmed, std::move(search),
        std::move(filters)};
    // A replaced view moves to the end of the list.
    views.append(view);
    co_await write(std::move(views));
    co_return view;
}

QCoro::Task<void> FleetSavedViewsStore::remove(QString id)
{
    QList<FleetSavedView> views = co_await load();
    // An unknown id removes nothing, and the unchanged list is written back without an error.
    views.removeIf([&](const FleetSavedView& view) { return fleetViewHasId(view, id); });
    co_await write(std::move(views));
}

QCoro::Task<void> FleetSavedViewsStore::write(QList<FleetSavedView> views)
{
    Json array = Json::array();
    for (const FleetSavedView& view : views)
        array.push_back(records::toJson(view));
    const std::shared_ptr<PreferenceStore> store = co_await m_preferences();
    // A refused write becomes an error, so that save() does not return a view that was not stored.
    if (!store->writeString(storageKey(), QString::fromStdString(array.dump())))
        throw StateError(QStringLiteral("Fleet views could not be saved"));
}

} // namespace quorvane

namespace quorvane::records {

// The filters, an object whose own failures are theirs.
template <typename Dependent>
struct JsonForm<FleetSavedView::FiltersForm, Dependent> {
    static Json write(const FleetFilters& filters) { return toJson(filters); }
    static void read(const Json& value, FleetFilters& out)
    {
        // Checked before the filters' own parsing, so a text or list in their place fails as a
        // record error, which jsonFailure can put into words.
        if (!value.is_object())
            throw RecordJsonException({}, "is no object");
        out = fromJson<FleetFilters>(value);
    }
};

} // namespace quorvane::records

// Stands after the filters' form above, which the instantiated JSON code uses; the header declares
// this instantiation extern.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::FleetSavedView)
