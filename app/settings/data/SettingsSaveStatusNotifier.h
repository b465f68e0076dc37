#pragma once

// The one save status of the settings screen's preference rows: the most recent save owns it
// (saving, saved for two seconds, or the failure with a retry of the very same attempt).

#ifndef Q_MOC_RUN
#include "core/enums/AuthEnums.h"
#include "core/runtime/Clock.h"
#endif

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {


struct SettingsSaveState {
    SettingsSavePhase phase = SettingsSavePhase::idle;
    std::optional<QString> message; // only in the error phase
    bool operator==(const SettingsSaveState&) const = default;
};

class SettingsSaveStatusNotifier : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;

    explicit SettingsSaveStatusNotifier(Clock& clock, QObject* parent = nullptr) : QObject(parent), m_clock(clock) {}

    const SettingsSaveState& state() const { return m_state; }
    std::uint64_t generation() const { return m_generation; }

    // Runs one save: true when the action completed, false when it failed; never fails itself.
    // Only the newest run changes the state.
    QCoro::Task<bool> run(Action action);
    // Runs the last action again (the same value); nothing before any run.
    QCoro::Task<void> retry();

signals:
    void stateChanged();

private:
    void setState(SettingsSaveState state);

    Clock& m_clock;
    SettingsSaveState m_state;
    std::uint64_t m_generation = 0;
    std::shared_ptr<Action> m_lastAction;
    TimerHandle m_resetTimer;
};

} // namespace quorvane
