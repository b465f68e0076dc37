/*
 * Holds one account's fleet filters in memory and mirrors them as JSON text in the preference
 * store. Loading replaces the filters only once a stored text has parsed, so a failure leaves the
 * current ones standing. Saving updates memory and notifies first, then writes, so listeners do
 * not wait for the store.
 */
#include "fleet/logic/FleetFiltersController.h"

#include "core/models/RecordJson.h"

#include <QDebug>
#include <QPointer>

namespace quorvane {

FleetFiltersController::FleetFiltersController(PreferenceStoreFactory preferences, std::optional<QString> accountKey,
    QObject* parent)
    : QObject(parent), m_preferences(std::move(preferences))
{
    if (accountKey)
        m_storageKey = QStringLiteral("fleet_filters_v2_") + *accountKey;
}

QCoro::Task<void> FleetFiltersController::load()
{
    if (!m_storageKey)
        co_return;
    const quint64 generation = m_loadGeneration;
    QPointer<FleetFiltersController> self(this);
    try {
        const std::shared_ptr<PreferenceStore> store = co_await m_preferences();
        // The controller may have been destroyed during the await, so self is tested before any
        // member is read.
        if (!self || generation != m_loadGeneration)
            co_return;
        const std::optional<QString> text = store->readString(*m_storageKey);
        if (!text)
            co_return;
        m_filters = records::fromJson<FleetFilters>(Json::parse(text->toStdString()));
        emit filtersChanged();
    } catch (const std::exception& error) {
        qDebug().noquote() << "Fleet filters could not be loaded: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> FleetFiltersController::save(FleetFilters filters)
{
    // A load that captured 0 finds 1 after its await and drops out.
    ++m_loadGeneration;
    m_filters = std::move(filters);
    emit filtersChanged();
    if (!m_storageKey)
        co_return;
    // Locals, because the controller may be gone once the await returns.
    const QString key = *m_storageKey;
    const QString text = QString::fromStdString(records::toJson(m_filters).dump());
    try {
        const std::shared_ptr<PreferenceStore> store = co_await m_preferences();
        store->writeString(key, text);
    } catch (const std::exception& error) {
        qDebug().noquote() << "Fleet filters could not be saved: " + QString::fromUtf8(error.what());
    }
}

} // namespace quorvane
