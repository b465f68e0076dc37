#pragma once

// Whether new work orders open in forwarder mode: the device's preference
// "work_order_forwarder_default" (not tied to an account; missing reads as false). The editor's
// form applies it (editor/ForwarderDefaultForm.h).

#include "core/runtime/PreferenceStore.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace quorvane {

inline constexpr const char* kForwarderDefaultPreference = "work_order_forwarder_default";

class ForwarderDefaultNotifier : public QObject {
    Q_OBJECT
public:
    explicit ForwarderDefaultNotifier(PreferenceStoreFactory store, QObject* parent = nullptr);

    // False until the preference has been read.
    bool state() const { return m_state; }
    // Reads the preference again and publishes it.
    QCoro::Task<bool> reload();
    // Writes the preference and publishes it; false when the store refused the write (the old
    // value then stays).
    QCoro::Task<bool> store(bool forwarder);

signals:
    void stateChanged();

private:
    PreferenceStoreFactory m_store;
    bool m_state = false;
};

} // namespace quorvane
