/*
 * Starts from a default yes/no value and replaces it with the stored one once load() has opened
 * the store through the factory, letting the scoped key win over the plain one.
 */
#include "work_orders/records/InvoiceLinePreferences.h"

#include "core/util/PreferenceKeys.h"

#include <QPointer>

namespace quorvane {

InvoiceLinePreference::InvoiceLinePreference(PreferenceStoreFactory store, QString baseKey, QString scopeKey,
    bool defaultValue, bool legacyKey, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_baseKey(std::move(baseKey))
    , m_scopeKey(std::move(scopeKey))
    , m_legacyKey(legacyKey)
    , m_state(defaultValue)
{
}

QCoro::Task<void> InvoiceLinePreference::load()
{
    // Opening the store suspends this coroutine, and the object may be destroyed meanwhile, so no
    // member may be touched after the co_await before this pointer is checked.
    const QPointer<InvoiceLinePreference> self(this);
    QCoro::Task<std::shared_ptr<PreferenceStore>> opening = m_store();
    const std::shared_ptr<PreferenceStore> store = co_await opening;
    if (!self)
        co_return;
    const QString scoped = scopedPreferenceKey(m_baseKey, m_scopeKey);
    std::optional<bool> value = store->readBool(scoped);
    if (!value && m_legacyKey) {
        value = store->readBool(m_baseKey);
        // Kept under the account's key from now on; a refused copy is read again next time.
        if (value)
            store->writeString(scoped, *value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // A stored value equal to the current state emits nothing.
    if (value && *value != m_state) {
        m_state = *value;
        emit stateChanged();
    }
}

} // namespace quorvane
