/*
 * Reads and writes the forwarder preference, asking the factory for the store on each call, and
 * keeps the last known value for listeners. Both coroutines update that value only after the store
 * has answered, and signal only a real change.
 */
#include "work_orders/records/ForwarderDefault.h"

#include <QPointer>

namespace quorvane {

ForwarderDefaultNotifier::ForwarderDefaultNotifier(PreferenceStoreFactory store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
{
}

QCoro::Task<bool> ForwarderDefaultNotifier::reload()
{
    // The notifier may be destroyed while the store opens. After the wait, members are touched
    // only if self is still set; the value read is returned either way.
    const QPointer<ForwarderDefaultNotifier> self(this);
    QCoro::Task<std::shared_ptr<PreferenceStore>> opening = m_store();
    const std::shared_ptr<PreferenceStore> store = co_await opening;
    const bool value = store->readBool(QString::fromLatin1(kForwarderDefaultPreference)).value_or(false);
    if (self && value != m_state) {
        m_state = value;
        emit stateChanged();
    }
    co_return value;
}

QCoro::Task<bool> ForwarderDefaultNotifier::store(bool forwarder)
{
    const QPointer<ForwarderDefaultNotifier> self(this);
    QCoro::Task<std::shared_ptr<PreferenceStore>> opening = m_store();
    const std::shared_ptr<PreferenceStore> store = co_await opening;
    // Stored as text, the form every store reads back as a truth value.
    const bool written =
        store->writeString(QString::fromLatin1(kForwarderDefaultPreference), forwarder ? u"true"_qs : u"false"_qs);
    if (written && self && forwarder != m_state) {
        m_state = forwarder;
        emit stateChanged();
    }
    co_return written;
}

} // namespace quorvane
