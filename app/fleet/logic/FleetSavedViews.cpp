#include "fleet/logic/FleetSavedViews.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

#include <QUuid>

#include <stdexcept>

namespace quorvane {

Json FleetSavedView::toJson() const
{
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["search"] = search.toStdString();
    json["filters"] = records::toJson(filters);
    return json;
}

FleetSavedView FleetSavedView::fromJson(const Json& json)
{
    const JsonReader fields(json);
    const std::optional<QString> id = fields.text("id");
    const std::optional<QString> name = fields.text("name");
    if (!id || !name)
        throw std::invalid_argument("A saved fleet view needs a text id and name");
    const Json* filters = fields.object("filters");
    if (!filters)
        throw std::invalid_argument("A saved fleet view needs its filters");
    FleetSavedView view;
    view.id = *id;
    view.name = *name;
    view.search = fields.textOr("search");
    view.filters = records::fromJson<FleetFilters>(*filters);
    return view;
}

FleetFilters builtInFleetViewFilters(const QString& value)
{
    FleetFilters filters;
    if (value == u"unavailable")
        filters.availability = FleetAvailabilityFilter::unavailable;
    else if (value == u"maintenance")
        filters.maintenanceOnly = true;
    else if (value == u"gps") {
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
    const Json array = Json::parse(text->toStdString());
    if (!array.is_array())
        throw std::invalid_argument("Saved fleet views must be a list");
    for (const Json& element : array)
        views.append(FleetSavedView::fromJson(element));
    co_return views;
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
    if (trimmed.isEmpty() || trimmed.size() > 80)
        throw ArgumentError(QStringLiteral("View name must be 1–80 characters"));
    QList<FleetSavedView> views = co_await load();
    std::optional<QString> replacedId;
    for (const FleetSavedView& stored : views) {
        if (fleetViewNameMatches(stored, trimmed)) {
            replacedId = stored.id;
            break;
        }
    }
    if (replacedId)
        views.removeIf([&](const FleetSavedView& stored) {
            return fleetViewNameMatches(stored, trimmed) || fleetViewHasId(stored, *replacedId);
        });
    if (views.size() >= maxViews)
        throw StateError(QStringLiteral("Maximum 20 saved views"));
    FleetSavedView view{replacedId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)), trimmed, std::move(search),
        std::move(filters)};
    views.append(view);
    co_await write(std::move(views));
    co_return view;
}

QCoro::Task<void> FleetSavedViewsStore::remove(QString id)
{
    QList<FleetSavedView> views = co_await load();
    views.removeIf([&](const FleetSavedView& view) { return fleetViewHasId(view, id); });
    co_await write(std::move(views));
}

QCoro::Task<void> FleetSavedViewsStore::write(QList<FleetSavedView> views)
{
    Json array = Json::array();
    for (const FleetSavedView& view : views)
        array.push_back(view.toJson());
    const std::shared_ptr<PreferenceStore> store = co_await m_preferences();
    if (!store->writeString(storageKey(), QString::fromStdString(array.dump())))
        throw StateError(QStringLiteral("Fleet views could not be saved"));
}

} // namespace quorvane
