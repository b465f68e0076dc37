/*
 * Keeps the forwarder preference in memory and applies it to the editor's form. The store is
 * opened anew for each read or write, and listeners hear of a value only when it differs from the
 * one held. The two editor functions take a ticket before they wait and test it before touching
 * the editor again.
 */
#include "work_orders/editor/ForwarderDefault.h"

#include "work_orders/editor/TripEditorForm.h"

#include <QPointer>

namespace quorvane {

ForwarderDefaultNotifier::ForwarderDefaultNotifier(PreferenceStoreFactory store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
{
}

QCoro::Task<bool> ForwarderDefaultNotifier::reload()
{
    // The notifier can be destroyed while the store opens. The pointer is then null, so the
    // members are left alone, yet the value read still reaches the caller.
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
    // Storing the value already held returns true without a signal.
    if (written && self && forwarder != m_state) {
        m_state = forwarder;
        emit stateChanged();
    }
    co_return written;
}

QCoro::Task<bool> setForwarderModeDefault(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault, bool forwarder)
{
    const AsyncGuard::Ticket alive = editor.ticket();
    auto storing = forwarderDefault.store(forwarder);
    const bool written = co_await std::move(storing);
    // The switch follows the choice even when the write was refused; only the result tells the two
    // apart.
    if (alive && editor.mounted())
        editor.container().set(editorIsForwarderProvider, forwarder);
    co_return written;
}

QCoro::Task<bool> prepareNewWorkOrderForm(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault)
{
    const AsyncGuard::Ticket alive = editor.ticket();
    const int load = editor.beginLoad();
    editor.resetForm();
    const bool forwarder = co_await forwarderDefault.reload();
    // Two preparations can overlap during the wait. The later one has taken a newer load number,
    // so the earlier one stops here and does not overwrite its form.
    if (!alive || !editor.isCurrentLoad(load))
        co_return false;
    ProviderContainer& container = editor.container();
    container.set(editorIsForwarderProvider, forwarder);
    // Pricing carries its own copy of the mode, so it is updated together with the switch.
    PricingConfiguration pricing = container.read(editorPricingProvider);
    pricing.isForwarder = forwarder;
    container.set(editorPricingProvider, pricing);
    editor.tripNumberText.clear();
    co_return true;
}

} // namespace quorvane
