/*
 * Restores the fleet section and layout from the device's preferences and writes later changes
 * back. The constructor's listeners store each change, while load reads the stored texts, resolves
 * them through the two fleetStored functions and sets the providers. The flag m_applying separates
 * those two directions, and the two chosen flags keep a slow load from overriding a change made in
 * the meantime.
 */
#include "fleet/logic/FleetViewPreferences.h"

#include "core/runtime/BackgroundTask.h"
#include "fleet/logic/FleetProviders.h"

#include <QDebug>
#include <QPointer>

namespace quorvane {

namespace {

// Zero is a meaningful number here, so unreadable or absent text must give none and not 0. Blanks
// around it are accepted: " 2 " reads as 2.
std::optional<int> legacyNumber(const std::optional<QString>& text)
{
    bool ok = false;
    const int number = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

FleetStoredChoice fleetStoredLayout(const std::optional<QString>& stored, const std::optional<QString>& legacyViewMode)
{
    // A present plain value settles the matter even when it names no layout: the result is then
    // empty and the older number is not consulted.
    if (stored)
        return {enumFromStored<FleetVehicleLayout>(*stored) ? stored : std::nullopt, false};
    const std::optional<int> legacy = legacyNumber(legacyViewMode);
    if (legacy == 0)
        return {storedValue(FleetVehicleLayout::grid), true};
    if (legacy == 1)
        return {storedValue(FleetVehicleLayout::table), true};
    // An older value of 2 says nothing about the layout, so the choice stays empty and nothing is
    // written back.
    return {};
}

FleetStoredChoice fleetStoredSection(const std::optional<QString>& stored, const std::optional<QString>& legacyViewMode)
{
    if (stored)
        return {enumFromStored<FleetSection>(*stored) ? stored : std::nullopt, false};
    const std::optional<int> legacy = legacyNumber(legacyViewMode);
    if (!legacy)
        return {};
    // For example, an older 2 gives topology, while 0, 1 and 7 all give vehicles.
    return {storedValue(*legacy == 2 ? FleetSection::topology : FleetSection::vehicles), true};
}

FleetViewPreferences::FleetViewPreferences(ProviderContainer& account, PreferenceStoreFactory preferences, QObject* parent)
    : QObject(parent), m_account(account), m_preferences(std::move(preferences))
{
    // Listening starts before load runs, so a change made while the store is still opening is
    // noticed and marked as chosen.
    m_section = m_account.listen(fleetSectionProvider, [this] {
        if (m_applying)
            return;
        m_sectionChosen = true;
        // The value is read now and captured, so the task stores this change even if the provider
        // moves on before the store opens.
        const QString value = storedValue(m_account.read(fleetSectionProvider));
        startOwnedTask(this, QStringLiteral("fleetSectionStore"), [this, value] { return store(fleetSectionPreferenceKey(), value); });
    });
    m_layout = m_account.listen(fleetVehicleLayoutProvider, [this] {
        if (m_applying)
            return;
        m_layoutChosen = true;
        const QString value = storedValue(m_account.read(fleetVehicleLayoutProvider));
        startOwnedTask(this, QStringLiteral("fleetLayoutStore"), [this, value] { return store(fleetLayoutPreferenceKey(), value); });
    });
}

FleetViewPreferences::~FleetViewPreferences() = default;

QCoro::Task<void> FleetViewPreferences::load()
{
    // The object can be destroyed while the coroutine waits for the store, so members are touched
    // only after `self` has been checked.
    QPointer<FleetViewPreferences> self(this);
    try {
        const std::shared_ptr<PreferenceStore> preferences = co_await m_preferences();
        if (!self)
            co_return;
        const std::optional<QString> legacy = preferences->readString(fleetLegacyViewModeKey());
        const FleetStoredChoice section = fleetStoredSection(preferences->readString(fleetSectionPreferenceKey()), legacy);
        const FleetStoredChoice layout = fleetStoredLayout(preferences->readString(fleetLayoutPreferenceKey()), legacy);
        if (section.writeBack)
            preferences->writeString(fleetSectionPreferenceKey(), *section.value);
        if (layout.writeBack)
            preferences->writeString(fleetLayoutPreferenceKey(), *layout.value);
        // Setting the providers triggers the listeners of the constructor. Without this flag they
        // would take the restored values for choices and store them again.
        m_applying = true;
        if (section.value && !m_sectionChosen)
            m_account.set(fleetSectionProvider, enumFromStoredOr(*section.value, FleetSection::overview));
        if (layout.value && !m_layoutChosen)
            m_account.set(fleetVehicleLayoutProvider, enumFromStoredOr(*layout.value, FleetVehicleLayout::table));
        m_applying = false;
    } catch (const std::exception& error) {
        // The store may have failed to open after the preferences ended with their account.
        if (self)
            m_applying = false;
        qDebug().noquote() << "Fleet view preferences could not be loaded: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // This is reached after a failed read too, so isLoaded and the signal mean that the attempt
    // has ended, not that values were found.
    m_loaded = true;
    emit loaded();
}

// Key and value are taken by value because the coroutine outlives the call that started it and
// needs them after the wait.
QCoro::Task<void> FleetViewPreferences::store(QString key, QString value)
{
    try {
        const std::shared_ptr<PreferenceStore> preferences = co_await m_preferences();
        if (!preferences->writeString(key, value))
            qDebug().noquote() << "Fleet view preference was not stored: " + key;
    } catch (const std::exception& error) {
        qDebug().noquote() << "Fleet view preference could not be stored: " + QString::fromUtf8(error.what());
    }
}

} // namespace quorvane
