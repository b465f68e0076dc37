#pragma once

// Whether new work orders open in forwarder mode: the device's preference
// "work_order_forwarder_default" (not tied to an account; missing reads as false), and the
// preparation of a new work order's form that applies it.

#include "core/runtime/PreferenceStore.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripEditorState;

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

// A new form: a new load, the reset, the forwarder default (switch and pricing) and an empty
// number. False when a newer load or the closing of the editor overtook it.
// The dispatcher makes `forwarder` the mode new work orders open in: the preference is written
// and the editor's forwarder switch set to it (while the editor is there). False when the store
// refused the write.
QCoro::Task<bool> setForwarderModeDefault(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault, bool forwarder);

QCoro::Task<bool> prepareNewWorkOrderForm(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault);

} // namespace quorvane
