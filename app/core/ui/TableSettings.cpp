/*
 * Loads and saves table settings in background coroutines, for the general holder and for the zoom
 * factor. Both keep the value in memory as the one shown: a change is announced at once and
 * written afterwards, and a stored value that arrives after the user's change is dropped. The
 * owner may be destroyed while a store is opening, so a QPointer kept in the coroutine is tested
 * after the wait before members are touched again.
 */
#include "core/ui/TableSettings.h"

#include "core/backend/SharedFlight.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/TableZoomGesture.h"

#include <QPointer>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <qcoro/qcorosignal.h>

namespace quorvane {

TableSettingHolder::TableSettingHolder(QString key, PreferenceStoreFactory preferences, bool persist, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_preferences(std::move(preferences)), m_persist(persist),
      m_load(std::make_unique<SharedFlight<void>>())
{
}

// Defined here because the header only forward-declares SharedFlight, and the unique_ptr needs the
// complete type to delete it.
TableSettingHolder::~TableSettingHolder() = default;

void TableSettingHolder::startLoading()
{
    startOwnedTask(this, u"tableSettingLoad"_qs, [this] { return ensureLoaded(); });
}

// Callers that arrive during a read join the same flight instead of starting another. A failed
// read also ends as loaded, since load() hands the error to applyFailure() instead of throwing it,
// so it is not tried again.
QCoro::Task<void> TableSettingHolder::ensureLoaded()
{
    if (m_loaded)
        co_return;
    QPointer<TableSettingHolder> self(this);
    if (m_persist && m_preferences) {
        auto run = m_load->join([this] { return load(); });
        co_await std::move(run);
        if (!self)
            co_return;
    }
    m_loaded = true;
}

QCoro::Task<void> TableSettingHolder::load()
{
    QPointer<TableSettingHolder> self(this);
    std::optional<QString> stored;
    std::exception_ptr failure;
    try {
        auto open = m_preferences();
        const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
        // A holder that went while the store opened reads nothing: its key went with it.
        if (!self)
            co_return;
        if (store) {
            stored = store->readString(m_key);
            if ((!stored || stored->isEmpty()) && !m_legacyKey.isEmpty()) {
                const std::optional<QString> legacy = store->readString(m_legacyKey);
                if (legacy && !legacy->isEmpty()) {
                    stored = legacy;
                    // The old key stays for installations that still read it.
                    if (m_persist)
                        store->writeString(m_key, *legacy);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The user's change wins over a late read: neither the stored text nor a failure is applied,
    // and no signal is sent.
    if (!self || m_updatedByUser)
        co_return;
    bool replaced = false;
    // The saved failure is rethrown inside this block so that an error from opening, from reading
    // or from applyStored() itself ends in the same applyFailure() call.
    try {
        if (failure)
            std::rethrow_exception(failure);
        replaced = applyStored(stored);
    } catch (const std::exception& error) {
        replaced = applyFailure(error);
    } catch (...) {
        replaced = applyFailure(std::runtime_error("unknown failure"));
    }
    if (replaced)
        emit changed();
}

// Subclasses set their value before calling this, because listeners of changed() read it during
// the emit. The change counts as the user's even when nothing is persisted.
void TableSettingHolder::store(QString text)
{
    m_updatedByUser = true;
    emit changed();
    if (!m_persist || !m_preferences)
        return;
    // A setting that is not stored only costs the user the setting at the next start.
    startOwnedTask(this, u"tableSettingWrite"_qs,
        [preferences = m_preferences, key = m_key, text = std::move(text)]() -> QCoro::Task<void> {
            try {
                auto open = preferences();
                const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
                if (store)
                    store->writeString(key, text);
            } catch (...) {
            }
        });
}

TableZoomController::TableZoomController(QString key, PreferenceStoreFactory preferences, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_preferences(std::move(preferences))
{
    if (m_preferences)
        startOwnedTask(this, u"tableZoomLoad"_qs, [this] { return load(); });
    else
        m_loaded = true;
}

// m_loaded must be tested first: loadFinished is emitted once at most, and not at all without
// preferences, so waiting for it afterwards would never end.
QCoro::Task<void> TableZoomController::waitLoaded()
{
    if (m_loaded)
        co_return;
    auto finished = qCoro(this, &TableZoomController::loadFinished);
    co_await std::move(finished);
}

// Seventeen significant digits bring back the same double, so 0.8 is written as
// 0.80000000000000004; with two decimals set it is 0.80.
QString TableZoomController::storedText(double value) const
{
    return m_storedDecimals ? QString::number(value, 'f', *m_storedDecimals) : QString::number(value, 'g', 17);
}

TableZoomController::~TableZoomController() = default;

QCoro::Task<void> TableZoomController::load()
{
    QPointer<TableZoomController> self(this);
    std::optional<QString> stored;
    try {
        auto open = m_preferences();
        const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
        if (!self)
            co_return;
        if (store)
            stored = store->readString(m_key);
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Unable to load table zoom preference: "_qs + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_loaded = true;
    bool number = false;
    const double value = stored && !m_userChanged ? stored->toDouble(&number) : 0.0;
    if (number && std::isfinite(value)) {
        const double zoom = clampTableZoom(value);
        if (std::abs(zoom - m_zoom) >= 0.001) {
            m_zoom = zoom;
            emit changed();
        }
    }
    // Tested again because a listener of changed() may have deleted the controller.
    if (self)
        emit loadFinished();
}

// The value is queued even when it does not move the zoom, since previewZoom() may already have
// shown it without storing it. A running writer picks up the new entry, so a second one is not
// started and the order holds.
void TableZoomController::setZoom(double zoom)
{
    const double next = clampTableZoom(zoom);
    m_userChanged = true;
    if (std::abs(next - m_zoom) >= 0.001) {
        m_zoom = next;
        emit changed();
    }
    if (!m_preferences)
        return;
    m_pending.append(next);
    if (!m_saving)
        startOwnedTask(this, u"tableZoomSave"_qs, [this] { return writePending(); });
}

void TableZoomController::previewZoom(double zoom)
{
    const double next = clampTableZoom(zoom);
    if (std::abs(next - m_zoom) < 0.001)
        return;
    m_userChanged = true;
    m_zoom = next;
    emit changed();
}

QCoro::Task<void> TableZoomController::writePending()
{
    QPointer<TableZoomController> self(this);
    m_saving = true;
    const PreferenceStoreFactory preferences = m_preferences;
    const QString key = m_key;
    // Each entry is taken out before the wait, so zooms set meanwhile line up behind it. A failed
    // write is logged and dropped, and the next one still runs.
    while (self && !m_pending.isEmpty()) {
        const QString text = storedText(m_pending.takeFirst());
        try {
            auto open = preferences();
            const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
            if (!store || !store->writeString(key, text))
                throw std::runtime_error("the store refused the write");
        } catch (const std::exception& error) {
            qDebug().noquote() << u"Unable to save table zoom preference: "_qs + QString::fromUtf8(error.what());
        }
    }
    if (self)
        m_saving = false;
}

} // namespace quorvane
